// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/PageControl.h"

#include <QStyleOptionTab>
#include <QStylePainter>

PageControl::PageControl(QWidget* parent, int tabWidth) : QTabWidget(parent)
{
    setTabBar(new FixedWidthTabBar(this, tabWidth));
    // A screen reader's press on a tab selects it whether the tab row shows or not, and so might
    // a key of some Qt (6.4 turns no page on Ctrl+PageUp/PageDown); while one page shows alone,
    // any such turn is undone at once.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (m_only && currentWidget() != m_only)
            setCurrentWidget(m_only);
    });
}

void PageControl::showOnly(QWidget* page)
{
    setCurrentWidget(page);
    m_only = page;
    // Ctrl+Tab and Ctrl+Shift+Tab skip disabled tabs. The tabs are disabled and hidden on the tab
    // row alone: QTabWidget's setTabEnabled and setTabVisible would disable or hide the pages
    // too. The page's own tab is hidden last, so that no step moves the current tab elsewhere.
    for (int index = 0; index < count(); ++index)
        tabBar()->setTabEnabled(index, widget(index) == page);
    for (int index = 0; index < count(); ++index) {
        if (widget(index) != page)
            tabBar()->setTabVisible(index, false);
    }
    tabBar()->setTabVisible(indexOf(page), false);
    // A hidden tab row takes no click, wheel or focus, and its tabs tell screen readers that they
    // do not show.
    tabBar()->hide();
}

void PageControl::showAll()
{
    m_only = nullptr;
    tabBar()->show();
    // Shown before enabled: enabling a tab while the current one is hidden would select it.
    for (int index = 0; index < count(); ++index)
        tabBar()->setTabVisible(index, true);
    for (int index = 0; index < count(); ++index)
        tabBar()->setTabEnabled(index, true);
}

FixedWidthTabBar::FixedWidthTabBar(QWidget* parent, int tabWidth)
    : QTabBar(parent), m_tabWidth(tabWidth)
{
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

QSize FixedWidthTabBar::tabSizeHint(int index) const
{
    return { m_tabWidth, QTabBar::tabSizeHint(index).height() };
}

QSize FixedWidthTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void FixedWidthTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const int current = currentIndex();
    // The selected tab is drawn last: styles let it overlap its neighbours.
    for (int pass = 0; pass < 2; ++pass) {
        for (int index = 0; index < count(); ++index) {
            if ((index == current) != (pass == 1) || !isTabVisible(index))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, index);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            const QRect textRect = option.rect.adjusted(1, 0, -1, 0);
            const QString caption
                = option.fontMetrics.elidedText(option.text, Qt::ElideRight, textRect.width());
            painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                isTabEnabled(index), caption, QPalette::WindowText);
            if (index == current && hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = textRect.adjusted(2, 3, -2, -3);
                painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
            }
        }
    }
}
