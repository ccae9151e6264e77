// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/DateTimeText.h"

#include <QObject>
#include <QString>

class QFrame;
class QLabel;
class QWidget;
class TUrlLabel;
class TickSource;

/// The About page: the program's name and version and the links to its maker, under the names of
/// the form, on the sheet the main window gives it. The page has no handlers: the links act by
/// themselves. GUI thread only.
class AboutPage : public QObject
{
    Q_OBJECT

public:
    AboutPage(QWidget* sheet, const TickSource& ticks);

    /// The page's part of the window title: the program's name and the date and time now.
    QString StatusText() const;

    QWidget* const TabSheet6;
    QFrame* AboutPanel = nullptr;
    QLabel* Label6 = nullptr;
    QFrame* WebinfoPanel = nullptr;
    TUrlLabel* HomePageLabel = nullptr;
    TUrlLabel* MailLabel = nullptr;

private:
    const TickSource& m_ticks;
    /// Built once, in the locale the alarm times are written in.
    const DateTimeTextCodec m_codec;
};
