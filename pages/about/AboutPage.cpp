// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The About page: the program's name and version, and the links to its maker.
#include "pages/about/AboutPage.h"

#include "common/Maker.h"
#include "platform/Layout.h"
#include "platform/UrlLabel.h"

#include <QFrame>
#include <QLabel>

namespace {

/// A panel with a lowered outer and a raised inner bevel: an etched frame.
QFrame* makePanel(QWidget* page, QRect geometry)
{
    auto* panel = new QFrame(page);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    return panel;
}

// The hint is set twice: as the tooltip for the pointer and as the description for assistive
// tools.
TUrlLabel* makeLink(
    QWidget* panel, const QString& caption, const QString& url, const QString& hint, QRect designed)
{
    auto* link = new TUrlLabel(panel);
    link->setText(caption);
    link->setURL(url);
    link->setToolTip(hint);
    link->setAccessibleDescription(hint);
    PlaceWidened(link, designed);
    return link;
}

} // namespace

AboutPage::AboutPage(QWidget* sheet, const TickSource& ticks) : TabSheet6(sheet), m_ticks(ticks)
{
    AboutPanel = makePanel(TabSheet6, { 8, 8, 281, 97 });
    Label6 = new QLabel(Maker::ProgramCaption, AboutPanel);
    Label6->setGeometry(8, 5, 265, 13);
    Label6->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    WebinfoPanel = makePanel(TabSheet6, { 8, 112, 153, 49 });
    HomePageLabel
        = makeLink(WebinfoPanel, tr("%1 Home Page", "%1 is the maker's name").arg(Maker::Name),
            Maker::HomePage, Maker::HomePage, { 24, 12, 95, 13 });
    MailLabel = makeLink(WebinfoPanel, tr("E-mail us"),
        QStringLiteral("mailto:") + Maker::MailAddress, Maker::MailAddress, { 48, 28, 42, 13 });
}

QString AboutPage::StatusText() const
{
    return tr("Zelvane : %1", "the window title; %1 is the date and time now")
        .arg(m_codec.toText(m_ticks.now()));
}
