#pragma once

#include <QTabBar>
#include <QTabWidget>

/// A page control whose tabs all have one fixed width. GUI thread only.
class PageControl : public QTabWidget
{
    Q_OBJECT

public:
    PageControl(QWidget* parent, int tabWidth);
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
