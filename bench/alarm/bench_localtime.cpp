// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// What following the machine's time zone costs a status tick. With TZ unset the local time is
// the zone of /etc/localtime, and each reading of the local time asks the C library to check that
// file (a stat of it; read again only when it changed), which is how the title and the alarm
// check follow a zone changed while the program runs. With TZ naming a zone there is no such
// check. A tick reads the local time at most twice: the title of the About page and the alarm
// check.
//
//     bench_localtime [readings, default 200000]

#include "common/TickSource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

/// The median over 5 rounds of the CPU time of one reading of the local time.
double nsPerReading(int readings)
{
    const TickSource& source = systemTickSource();
    std::vector<double> rounds;
    volatile double sink = 0;
    for (int round = 0; round < 5; ++round) {
        const double begin = threadCpuNs();
        for (int i = 0; i < readings; ++i)
            sink = sink + source.now();
        rounds.push_back((threadCpuNs() - begin) / readings);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[2];
}

} // namespace

int main(int argc, char** argv)
{
    const int readings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    unsetenv("TZ");
    tzset();
    const double following = nsPerReading(readings);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const double pinned = nsPerReading(readings);
    std::printf("local time reading, TZ unset (follows /etc/localtime): %8.0f ns\n", following);
    std::printf("local time reading, TZ=Europe/Berlin (no check):        %8.0f ns\n", pinned);
    std::printf("following the zone, per status tick (2 readings):      %8.0f ns\n",
        2 * (following - pinned));
    return 0;
}
