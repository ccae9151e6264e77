// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/stopwatch/StopwatchRules.h"

#include "common/TickSource.h"

void StopwatchStart(StopwatchState& state, std::int32_t now)
{
    // With 5000 ms on the clock and a resume at tick 20000, StartTick becomes 15000, so a refresh
    // at 21000 reads 6000.
    state.StartTick = TickDiff(now, state.StoppedElapsed);
}

StopwatchReading StopwatchStop(StopwatchState& state, std::int32_t now)
{
    state.StoppedElapsed = TickDiff(now, state.StartTick);
    return { state.StoppedElapsed, TickDiff(state.StoppedElapsed, state.LapTotal) };
}

StopwatchReading StopwatchRefresh(StopwatchState& state, std::int32_t now)
{
    state.NowTick = now;
    const std::int32_t elapsed = TickDiff(state.NowTick, state.StartTick);
    return { elapsed, TickDiff(elapsed, state.LapTotal) };
}

LapReading StopwatchLap(StopwatchState& state, std::int32_t now)
{
    state.LapTotal = TickDiff(now, state.StartTick);
    state.LapCount = state.LapCount + 1;
    const LapReading reading { state.LapCount, state.LapTotal,
        TickDiff(state.LapTotal, state.PrevLapTotal), state.LapTotal / state.LapCount };
    // Must follow the reading, which needs the previous total: laps at 4000 and 10000 give last
    // 6000, average 5000.
    state.PrevLapTotal = state.LapTotal;
    return reading;
}

void StopwatchReset(StopwatchState& state)
{
    state = StopwatchState {};
}

LapLogTable::LapLogTable() : m_rows(kInitialRows, QStringList(kColumns, QString())) { }

void LapLogTable::setRowCount(int rows)
{
    m_rows.resize(static_cast<std::size_t>(rows), QStringList(kColumns, QString()));
}

const QString& LapLogTable::cell(int column, int row) const
{
    return m_rows.at(static_cast<std::size_t>(row)).at(column);
}

void LapLogTable::setCell(int column, int row, const QString& text)
{
    m_rows.at(static_cast<std::size_t>(row))[column] = text;
}

void LapLogTable::clearLaps()
{
    // Resizing leaves the rows it keeps untouched, so they are emptied here first.
    for (std::size_t row = 1; row < m_rows.size(); ++row)
        m_rows[row] = QStringList(kColumns, QString());
    setRowCount(kInitialRows);
}
