// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/tempo/TempoPage.h"
#include "platform/SpinEdit.h"

#include <QString>
#include <QTest>

/// Types text into the metronome's tempo field in place of what it shows, as a user does: the
/// focus in, all selected, the text typed (an empty text deletes). No Enter, no focus change.
inline void TypeTempo(TempoPage& page, const QString& text)
{
    SpinEdit* field = page.SpinEditTempo;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}
