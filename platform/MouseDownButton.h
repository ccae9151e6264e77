// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

/// A button for time-critical presses: pressed() fires the moment any mouse button goes down,
/// once for each press of a double-click. Its release and the keyboard (Space, Enter) do nothing.
/// GUI thread only.
class MouseDownButton : public QPushButton
{
    Q_OBJECT

public:
    MouseDownButton(const QString& caption, QWidget* parent);

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
