#pragma once

#include "app/vezizovazi.h"
#include "platform/SpinEdit.h"

#include <QList>
#include <QRadioButton>
#include <QString>

/// What the Timer page shows of the values it was given: its four fields (hours, minutes,
/// seconds and the run count) and which run-mode switch is checked.
inline QList<int> TimerFieldsShown(const TForm1& form)
{
    return { form.SpinEdit4->value(), form.SpinEdit1->value(), form.SpinEdit3->value(),
        form.SpinEdit2->value() };
}

/// "once", "repeat", "run" (a number of times) or "none".
inline QString RunModeShown(const TForm1& form)
{
    return form.RadioButtonRunOnce->isChecked()  ? QStringLiteral("once")
        : form.RadioButtonRepeat->isChecked()    ? QStringLiteral("repeat")
        : form.RadioButtonrunxtimes->isChecked() ? QStringLiteral("run")
                                                 : QStringLiteral("none");
}
