// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/alarm/AlarmSaver.h"

#include "pages/alarm/AlarmFiles.h"

#include <exception>

AlarmSaver::AlarmSaver(Report report) : m_report(std::move(report)) { }

AlarmSaver::~AlarmSaver()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::uint64_t AlarmSaver::Submit(AlarmFileSave::FileSet files, AlarmFileSave::SaveProbe probe)
{
    std::uint64_t serial = 0;
    {
        const std::lock_guard lock(m_mutex);
        serial = ++m_submitted;
        // A snapshot not begun yet gives way: this one holds its changes and more.
        m_pending = Pending { serial, std::move(files), std::move(probe) };
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
    return serial;
}

AlarmSaver::Outcome AlarmSaver::Flush()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_last.serial == m_submitted; });
    return m_last;
}

void AlarmSaver::Write(const AlarmFileSave::FileSet& files, const AlarmFileSave::SaveProbe& probe)
{
    try {
        AlarmFileSave::Replace(files, probe);
    } catch (const AppError&) {
        // No alarm and no file: nothing is lost, and a folder where no file can be created
        // does not keep the window from closing.
        const bool nothingToSave = files.lines[0].isEmpty() && files.lines[1].isEmpty()
            && files.lines[2].isEmpty() && !AlarmFiles::AnyExists(files.folder);
        if (!nothingToSave)
            throw;
    }
}

void AlarmSaver::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping, and all written
        Pending pending = std::move(*m_pending);
        m_pending.reset();
        lock.unlock();
        Outcome outcome { pending.serial, std::nullopt };
        try {
            Write(pending.files, pending.probe);
        } catch (const AppError& error) {
            outcome.error = error;
        } catch (const std::exception& error) {
            outcome.error = AppError(QString::fromLocal8Bit(error.what()));
        }
        // The lists go on this thread: their last owner may be this snapshot.
        pending = {};
        if (m_report)
            m_report(outcome);
        lock.lock();
        m_last = std::move(outcome);
        m_changed.notify_all();
    }
}
