// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/timer/TimerPage.h"
#include "platform/SpinEdit.h"

#include <QList>
#include <QRadioButton>
#include <QString>

/// What the Timer page shows of the values it was given: its four fields (hours, minutes,
/// seconds and the run count) and which run-mode switch is checked.
inline QList<int> TimerFieldsShown(const TimerPage& page)
{
    return { page.SpinEdit4->value(), page.SpinEdit1->value(), page.SpinEdit3->value(),
        page.SpinEdit2->value() };
}

/// "once", "repeat", "run" (a number of times) or "none".
inline QString RunModeShown(const TimerPage& page)
{
    return page.RadioButtonRunOnce->isChecked()  ? QStringLiteral("once")
        : page.RadioButtonRepeat->isChecked()    ? QStringLiteral("repeat")
        : page.RadioButtonrunxtimes->isChecked() ? QStringLiteral("run")
                                                 : QStringLiteral("none");
}
