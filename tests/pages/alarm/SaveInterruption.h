// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmStore.h"

#include <QString>

/// One point of a save, where a test makes it fail or kills it, and the store that save
/// writes. Shared by the file test and the child process it kills.

/// A point of the save: a step, the file it is at, and for Writing the bytes written by then.
struct SavePoint
{
    AlarmFileSave::SaveStep step = AlarmFileSave::SaveStep::Writing;
    int index = 0;
    qint64 bytes = 0;

    /// Whether the save has got here (Writing: at least that many bytes of that file written).
    bool reachedBy(AlarmFileSave::SaveStep at, int atIndex, qint64 written) const
    {
        return at == step && atIndex == index
            && (step != AlarmFileSave::SaveStep::Writing || written >= bytes);
    }
};

/// A store of n alarms whose texts all name their generation, so that a file of one save is
/// told from a file of another.
inline void FillGeneration(AlarmStore& store, int n, const QString& generation)
{
    store.SetLists({}, {}, {});
    for (int i = 0; i < n; ++i)
        store.Append(QStringLiteral("%1 alarm %2").arg(generation).arg(i), 46377 + i / 1440.0,
            AlarmStore::OneDateKind);
}

/// 4000 alarms whose files take several writes each: the store the interrupted save writes.
inline void FillInterruptedSave(AlarmStore& store)
{
    store.SetLists({}, {}, {});
    for (int i = 0; i < 4000; ++i)
        store.Append(QStringLiteral("New alarm %1 ").arg(i) + QString(80, QChar(0x00E9)),
            46377 + i / 1440.0, i % 2 ? AlarmStore::EveryDayKind : AlarmStore::OneDateKind);
}
