// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QLabel>

class QCursor;
class QMenu;

/// A label that looks and acts like a link: blue and underlined, with the pointing hand over it
/// and its active colour while the left button is held on it. A click opens URL, or the caption
/// when URL is blank, through the desktop; the right-button menu copies the caption. GUI thread
/// only.
class TUrlLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(QColor ActiveColor READ ActiveColor WRITE setActiveColor)

public:
    explicit TUrlLabel(QWidget* owner = nullptr);
    ~TUrlLabel() override;

    /// The target a click opens. No side effects.
    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; }

    /// The text colour while the left button is held; takes effect from the next press.
    QColor ActiveColor() const { return m_activeColor; }
    void setActiveColor(const QColor& colour) { m_activeColor = colour; }

    /// The colour the text is drawn in.
    QColor FontColor() const;
    void setFontColor(const QColor& colour);

    /// The right-button menu, with its one item "Copy".
    QMenu* PopupMenu() const { return m_popupMenu; }

Q_SIGNALS:
    /// A completed left-button click, before the target is opened.
    void OnClick();

protected:
    /// A left-button click: announce it, then open the target.
    virtual void Click();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void MouseDown(Qt::MouseButton button);
    void CopyClick();

    QString m_url;
    QColor m_savedColor = Qt::black;
    QColor m_activeColor;
    QMenu* m_popupMenu = nullptr;
    /// The left button went down on the label (not the second press of a double-click).
    bool m_clickPending = false;
};

/// The link labels' pointing hand "HAND", a 32 x 32 monochrome cursor of the program's
/// resources with its hot spot at the finger tip (5, 0).
QCursor HandCursor();
