// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

/// One steady tone found in a recording: its frequency and where it starts and ends.
struct ToneSegment
{
    double frequencyHz = 0.0;
    double startS = 0.0;
    double lengthS = 0.0;

    double endS() const { return startS + lengthS; }
};

/// Splits mono samples into tones, the way a listener would: a sound starts and ends where it
/// passes half its peak level (so linear ramps do not change a tone's length), and within a sound
/// a new tone starts where the length of the half-periods between zero crossings changes by more
/// than 10 %. Frequencies are the mean over each tone's half-periods.
std::vector<ToneSegment> findToneSegments(const std::vector<float>& samples, int sampleRate);
