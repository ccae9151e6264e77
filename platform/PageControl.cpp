#include "platform/PageControl.h"

#include <QStyleOptionTab>
#include <QStylePainter>

PageControl::PageControl(QWidget* parent, int tabWidth) : QTabWidget(parent)
{
    setTabBar(new FixedWidthTabBar(this, tabWidth));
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
