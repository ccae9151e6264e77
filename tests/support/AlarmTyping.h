// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/alarm/AlarmPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

/// Sets an alarm through the page as a user does: a click into the message field (which takes
/// the placeholder away), the message typed, then "Set Alarm", at the time and date the page
/// shows.
inline void SetAlarmThroughPage(AlarmPage& page, const QString& message)
{
    QTest::mouseClick(page.eAlarmMessage, Qt::LeftButton);
    QTest::keyClicks(page.eAlarmMessage, message);
    QTest::mouseClick(page.ButtonAlarmSet, Qt::LeftButton);
}
