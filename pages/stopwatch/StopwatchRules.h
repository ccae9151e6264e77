// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

/// The stopwatch's arithmetic: six 32-bit variables and one tick reading per action. Every
/// difference is taken modulo 2^32 and read as signed, so a wrap of the tick count between start
/// and reading changes nothing. No Qt widgets; any thread, one at a time.
struct StopwatchState
{
    std::int32_t StartTick = 0;
    std::int32_t StoppedElapsed = 0;
    std::int32_t NowTick = 0;
    std::int32_t LapTotal = 0;
    std::int32_t PrevLapTotal = 0;
    std::int32_t LapCount = 0;
};

/// Elapsed running time and time of the lap in progress, in milliseconds.
struct StopwatchReading
{
    std::int32_t elapsed = 0;
    std::int32_t lap = 0;
};

/// What a completed lap shows, in milliseconds (count in laps).
struct LapReading
{
    std::int32_t count = 0;
    std::int32_t total = 0;
    std::int32_t last = 0;
    std::int32_t average = 0;
};

/// Start or resume at tick now: the time spent stopped is not counted.
void StopwatchStart(StopwatchState& state, std::int32_t now);

/// Stop at tick now; gives the frozen elapsed and lap-in-progress times.
StopwatchReading StopwatchStop(StopwatchState& state, std::int32_t now);

/// The live times at tick now (also remembered as NowTick).
StopwatchReading StopwatchRefresh(StopwatchState& state, std::int32_t now);

/// Completes a lap at tick now.
LapReading StopwatchLap(StopwatchState& state, std::int32_t now);

/// Back to zero.
void StopwatchReset(StopwatchState& state);

/// The lap log: a table of 4 text columns (lap number, total, last lap, average). Row 0 is the
/// header, row n holds lap n. It starts with 8 rows, grows for new laps and returns to 8 on reset.
class LapLogTable
{
public:
    static constexpr int kColumns = 4;
    static constexpr int kInitialRows = 8;

    LapLogTable();

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    void setRowCount(int rows);

    const QString& cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    /// Empties every cell below the header and sets the row count back to 8.
    void clearLaps();

private:
    std::vector<QStringList> m_rows;
};
