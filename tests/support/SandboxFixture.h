// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Application.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

/// A temporary working directory of its own (where the alarm files are read and written), with
/// every message box answered at once and kept. For QtTest cases on the GUI thread: setUp() from
/// init(), tearDown() from cleanup().
class SandboxFixture
{
public:
    /// Makes the working directory and enters it, and answers message boxes from now on.
    void setUp()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_titles.clear();
        m_texts.clear();
        m_positions.clear();
        m_duringBox = nullptr;
        MessageBoxes::setResponder([this](const QString& title, const QString& text) {
            m_titles << title;
            m_texts << text;
            m_positions << MessageBoxes::requestedPosition().value_or(QPoint(-1, -1));
            if (m_duringBox)
                std::exchange(m_duringBox, nullptr)();
        });
    }

    /// Shows message boxes again, gives the application its title back and goes back to the
    /// working directory of before.
    void tearDown()
    {
        MessageBoxes::setResponder({});
        MessageBoxes::setAnswer(false);
        TApplication::setTitle(QStringLiteral("Zelvane"));
        if (!m_previousDir.isEmpty())
            QDir::setCurrent(m_previousDir);
        m_previousDir.clear();
        m_dir.reset();
    }

    /// The texts of the message boxes answered so far, in order.
    const QStringList& boxTexts() const { return m_texts; }

    /// The same boxes as "title: text".
    QStringList titledBoxes() const
    {
        QStringList boxes;
        for (qsizetype i = 0; i < m_texts.size(); ++i)
            boxes << m_titles.at(i) + QStringLiteral(": ") + m_texts.at(i);
        return boxes;
    }

    /// Where each box's frame was asked to be placed on the screen; (-1, -1) where nowhere.
    const QList<QPoint>& boxPositions() const { return m_positions; }

    /// Runs action inside the next box, before it is answered, as the timers and signals that a
    /// modal box's event loop serves run while it waits for the user.
    void duringNextBox(std::function<void()> action) { m_duringBox = std::move(action); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    QStringList m_titles;
    QStringList m_texts;
    QList<QPoint> m_positions;
    std::function<void()> m_duringBox;
};
