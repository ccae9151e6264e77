// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/MouseDownButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

MouseDownButton::MouseDownButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

void MouseDownButton::mousePressEvent(QMouseEvent* event)
{
    // Only the sunken look is left to the base class; the action is on the press itself.
    setDown(true);
    event->accept();
    Q_EMIT mouseDown(event->button());
}

void MouseDownButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click arrives as this event instead of a press.
    mousePressEvent(event);
}

void MouseDownButton::mouseReleaseEvent(QMouseEvent* event)
{
    setDown(false);
    event->accept();
}

void MouseDownButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Select:
        event->accept();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

void MouseDownButton::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Select:
        event->accept();
        return;
    default:
        QPushButton::keyReleaseEvent(event);
    }
}
