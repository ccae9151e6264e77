#pragma once

#include "app/vezizovazi.h"
#include "platform/SpinEdit.h"

#include <QString>
#include <QTest>

/// Types text into the metronome's tempo field in place of what it shows, as a user does: the
/// focus in, all selected, the text typed (an empty text deletes). No Enter, no focus change.
inline void TypeTempo(TForm1& form, const QString& text)
{
    SpinEdit* field = form.SpinEditTempo;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}
