// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/SoundAlarm.h"

#include "components/PCSpk.h"

void SoundAlarm(TPCSpeaker& speaker)
{
    // 14 passes of 35 + 35 ms make 980 ms.
    for (int i = 0; i < 14; ++i) {
        speaker.Play(1200, 35);
        speaker.Play(950, 35);
    }
    speaker.NoSound();
}
