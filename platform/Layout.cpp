// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Layout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>
#include <algorithm>

// Sets fonts, widths and colours for controls placed at fixed pixel geometry. MakeLabel goes
// through PlaceWidened, which never makes a control narrower than designed.
QFont FormFont()
{
    QFont font = QGuiApplication::font();
    font.setFamilies({ QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
        QStringLiteral("Nimbus Sans") });
    font.setPixelSize(11);
    return font;
}

QFont DisplayFont(int pixelSize)
{
    QFont font;
    font.setFamilies({ QStringLiteral("Arial"), QStringLiteral("Liberation Sans") });
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

void PlaceWidened(QWidget* control, QRect designed, Qt::Alignment anchor)
{
    const int width = std::max(designed.width(), control->sizeHint().width());
    // QRect::right() is left + width - 1, so one is added back: a design at left 10 and width 50,
    // widened to 60, starts at 0 and keeps its right edge.
    const int left = anchor & Qt::AlignRight ? designed.right() + 1 - width : designed.left();
    control->setGeometry(left, designed.top(), width, designed.height());
}

void SetFieldColour(QWidget* edit, QPalette::ColorRole colour)
{
    // This palette is a copy, so the changed one must be set again for the edit to use it.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(colour));
    edit->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, QRect designed, Qt::Alignment anchor)
{
    auto* label = new QLabel(caption, parent);
    PlaceWidened(label, designed, anchor);
    label->setAlignment(anchor | Qt::AlignVCenter);
    return label;
}
