// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneSegments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Turns a recording into tones in two passes: loudness first cuts the samples into sounds, then
// the spacing of the zero crossings cuts each sound into runs of similar half-periods, and each
// run of two or more becomes a segment. A run holds indices into the crossings, so it means
// nothing without the list it was built from.
struct Group
{
    std::size_t first; // index of the first half-period
    std::size_t count;
    double sum;

    double mean() const { return sum / static_cast<double>(count); }
};

void splitSound(const std::vector<float>& x, std::size_t begin, std::size_t end, int rate,
    std::vector<ToneSegment>& out)
{
    std::vector<double> crossings;
    for (std::size_t n = begin; n + 1 < end; ++n) {
        const double a = x[n];
        const double b = x[n + 1];
        // Zero counts as positive, so a and b differ whenever this holds and a - b cannot be zero.
        // With a = 0.1 and b = -0.3 the crossing lies 0.25 of the way to the next sample.
        if ((a < 0.0) != (b < 0.0))
            crossings.push_back(static_cast<double>(n) + a / (a - b));
    }
    std::vector<Group> groups;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        const double half = crossings[i + 1] - crossings[i];
        if (!groups.empty()
            && std::abs(half - groups.back().mean()) <= 0.1 * groups.back().mean()) {
            ++groups.back().count;
            groups.back().sum += half;
        } else {
            groups.push_back(Group { i, 1, half });
        }
    }
    // A half-period across a change of frequency forms a group of its own: not a tone.
    std::vector<Group> tones;
    for (const Group& g : groups) {
        if (g.count >= 2)
            tones.push_back(g);
    }
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const Group& g = tones[k];
        double start = static_cast<double>(begin);
        if (k > 0) {
            const Group& p = tones[k - 1];
            // Halfway between the last crossing of the tone before and the first of this one. The
            // stop below uses the same pair, so neighbouring tones meet without a gap.
            start = (crossings[p.first + p.count] + crossings[g.first]) / 2.0;
        }
        double stop = static_cast<double>(end);
        if (k + 1 < tones.size()) {
            const Group& q = tones[k + 1];
            stop = (crossings[g.first + g.count] + crossings[q.first]) / 2.0;
        }
        out.push_back(ToneSegment { rate / (2.0 * g.mean()), start / rate, (stop - start) / rate });
    }
}

} // namespace

std::vector<ToneSegment> findToneSegments(const std::vector<float>& x, int rate)
{
    std::vector<ToneSegment> segments;
    double peak = 0.0;
    for (float v : x)
        peak = std::max(peak, double(std::abs(v)));
    if (peak < 1e-4)
        return segments;
    const double threshold = peak / 2.0;
    const std::size_t gap = static_cast<std::size_t>(rate / 500); // 2 ms below half: a new sound
    std::size_t begin = 0;
    std::size_t last = 0;
    bool inSound = false;
    for (std::size_t n = 0; n < x.size(); ++n) {
        if (std::abs(x[n]) <= threshold)
            continue;
        // The wave itself passes below the threshold at every zero crossing, so only a pause of
        // more than gap samples (96 at 48000) ends a sound.
        if (inSound && n - last > gap) {
            splitSound(x, begin, last + 1, rate, segments);
            inSound = false;
        }
        if (!inSound) {
            begin = n;
            inSound = true;
        }
        last = n;
    }
    if (inSound)
        splitSound(x, begin, last + 1, rate, segments);
    return segments;
}
