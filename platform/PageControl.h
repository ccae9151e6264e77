// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTabBar>
#include <QTabWidget>

/// A page control whose tabs all have one fixed width, and which can show one page alone. GUI
/// thread only.
class PageControl : public QTabWidget
{
    Q_OBJECT

public:
    PageControl(QWidget* parent, int tabWidth);

    /// Puts page in front and shows it alone, with no tab row. Until showAll(), no key, click or
    /// screen reader turns to another page, and a turn made in code is undone too.
    void showOnly(QWidget* page);
    /// Shows the tab row again, every tab enabled.
    void showAll();

private:
    /// The page shown alone; null while all show.
    QWidget* m_only = nullptr;
};

/// A tab bar whose tabs all have one fixed width. Captions are centred on the whole tab, so a
/// caption as wide as the tab still shows whole where the style's padding would clip it.
class FixedWidthTabBar : public QTabBar
{
    Q_OBJECT

public:
    FixedWidthTabBar(QWidget* parent, int tabWidth);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tabWidth;
};
