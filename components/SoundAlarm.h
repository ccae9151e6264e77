// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class TPCSpeaker;

/// The two-tone alarm siren: fourteen times 1200 Hz then 950 Hz for 35 ms each, then silence.
/// Keeps the message queue running while it plays and returns after about one second with the
/// speaker off. GUI thread only.
void SoundAlarm(TPCSpeaker& speaker);
