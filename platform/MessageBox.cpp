// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/MessageBox.h"

#include <QMessageBox>

namespace {
MessageBoxes::Responder& responder()
{
    static MessageBoxes::Responder instance;
    return instance;
}

bool& answer()
{
    static bool yes = false;
    return yes;
}

std::optional<QPoint>& requested()
{
    static std::optional<QPoint> position;
    return position;
}

void show(QWidget* parent, const QString& title, const QString& text, std::optional<QPoint> topLeft)
{
    if (responder()) {
        requested() = topLeft;
        responder()(title, text);
        requested().reset();
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (topLeft) {
        // A moved box keeps its place instead of being centred over its parent. The place is
        // the frame's, but a window that has not been shown has no frame yet and is placed by
        // its client area: the box is taken to get a frame like its parent window's, and its
        // client area is placed inside that.
        QPoint frameOffset;
        if (parent)
            frameOffset = parent->window()->geometry().topLeft() - parent->window()->pos();
        box.move(*topLeft + frameOffset);
    }
    box.exec();
}
} // namespace

void MessageBoxes::setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

void MessageBoxes::information(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, title, text, std::nullopt);
}

void MessageBoxes::information(
    QWidget* parent, const QString& title, const QString& text, QPoint topLeft)
{
    show(parent, title, text, topLeft);
}

bool MessageBoxes::question(QWidget* parent, const QString& title, const QString& text)
{
    if (responder()) {
        responder()(title, text);
        return answer();
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxes::setAnswer(bool yes)
{
    answer() = yes;
}

std::optional<QPoint> MessageBoxes::requestedPosition()
{
    return requested();
}
