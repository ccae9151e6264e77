// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"
#include "pages/alarm/AlarmFileSave.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

/// Writes the alarm files on a thread of its own, so that no handler waits for the disk. Each
/// change hands over a snapshot of the lists (shared, not copied) and returns at once; the
/// thread writes the snapshots in the order given, and one not yet begun gives way to a newer
/// one, which holds its changes too. Only the close and the session's end wait, for the last
/// snapshot to be written. Every write of the three files goes through Write(). Submit, Flush
/// and the destructor on one thread (the GUI thread); the report comes on the saver's thread.
class AlarmSaver
{
public:
    /// How one snapshot's write ended.
    struct Outcome
    {
        /// Numbers the snapshots from 1 in the order they were handed over.
        std::uint64_t serial = 0;
        /// The write's error; none when the files were written.
        std::optional<AppError> error;
    };
    /// Called on the saver's thread after each write, with no lock held.
    using Report = std::function<void(const Outcome&)>;

    explicit AlarmSaver(Report report = {});
    /// Writes what was handed over and not written yet, then ends the thread.
    ~AlarmSaver();
    AlarmSaver(const AlarmSaver&) = delete;
    AlarmSaver& operator=(const AlarmSaver&) = delete;

    /// Hands a snapshot over and returns its serial; a probe goes with it (tests). Cheap.
    std::uint64_t Submit(AlarmFileSave::FileSet files, AlarmFileSave::SaveProbe probe = {});
    /// Waits until every snapshot handed over has been written, and returns the last one's
    /// outcome (serial 0 when none was handed over).
    Outcome Flush();

    /// Writes one snapshot on the calling thread: AlarmFileSave::Replace, except that where
    /// there is nothing to lose (no alarm and none of the three files there) a folder where no
    /// file can be made is no failure.
    static void Write(const AlarmFileSave::FileSet& files, const AlarmFileSave::SaveProbe& probe);

private:
    void run();

    struct Pending
    {
        std::uint64_t serial = 0;
        AlarmFileSave::FileSet files;
        AlarmFileSave::SaveProbe probe;
    };

    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Pending> m_pending;
    std::uint64_t m_submitted = 0;
    Outcome m_last;
    bool m_stopping = false;
    /// Started with the first snapshot: a run that changes no alarm has no saver thread.
    std::thread m_thread;
};
