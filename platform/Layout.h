// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

/// Placing controls at the geometry the fixed pages were drawn with. GUI thread only.

/// The font the windows were drawn for: an 11-pixel sans of Arial's metrics. Wider desktop fonts
/// would clip the labels and the time displays.
QFont FormFont();

/// The bold face of the large red displays ("Time's Up!", the alarm panel) at a pixel size.
QFont DisplayFont(int pixelSize);

/// Places control at designed, widened to its size hint where the font needs more room. A control
/// anchored right keeps its right edge and grows to the left.
void PlaceWidened(QWidget* control, QRect designed, Qt::Alignment anchor = Qt::AlignLeft);

/// Gives an edit's field the colour of another role of its palette (the window or the button
/// face), as the display fields of the pages have.
void SetFieldColour(QWidget* edit, QPalette::ColorRole colour);

/// A label at its designed place, widened to its font; a right-anchored label is right-aligned
/// and grows to the left.
QLabel* MakeLabel(
    QWidget* parent, const QString& caption, QRect designed, Qt::Alignment anchor = Qt::AlignLeft);

/// A button of a page at its designed place, with its tool tip if it has one. No page button is
/// an auto-default one: Enter in a field of the page presses none of them.
template<typename Button = QPushButton>
Button* MakeButton(
    QWidget* parent, const QString& caption, QRect designed, const QString& hint = QString())
{
    auto* button = new Button(caption, parent);
    button->setGeometry(designed);
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}
