// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SessionGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals { SIGTERM, SIGHUP, SIGINT };

/// The wake-up pipe: read end, write end. Only the signal handler writes to it.
int g_pipe[2] = { -1, -1 };
std::array<struct sigaction, kSignals.size()> g_previous {};

extern "C" void wakeGuiThread(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionGuard::SessionGuard(
    std::function<void()> save, std::function<void(int status)> end, QObject* parent)
    : QObject(parent), m_save(std::move(save)), m_end(std::move(end))
{
    if (!m_end)
        m_end = [](int status) {
            QCoreApplication::exit(status);
        };
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("zelvane: no pipe to hear signals by");
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionGuard::readWakeUps);

    struct sigaction action
    {
    };
    action.sa_handler = wakeGuiThread;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);

    // The session manager asks every program to commit its data when the session ends.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { endSession(); }, Qt::DirectConnection);
    }
}

SessionGuard::~SessionGuard()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    for (int& fd : g_pipe) {
        ::close(fd);
        fd = -1;
    }
}

void SessionGuard::readWakeUps()
{
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
    endSession();
}

void SessionGuard::endSession()
{
    if (m_ended)
        return;
    m_ended = true;
    int status = 0;
    try {
        m_save();
    } catch (const std::exception& error) {
        // An AppError's text in UTF-8, as the terminal and the journal take it.
        std::fprintf(stderr, "zelvane: %s\n", error.what());
        status = 1;
    }
    std::fflush(stderr);
    m_end(status);
}
