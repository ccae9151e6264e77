// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/// A D-Bus daemon of the test's own, for the length of the test case: start() it in
/// initTestCase, connect to address(), and it ends with the test object, or with the test
/// process however that ends (a sanitizer's report ends it at once). Started by posix_spawn, not
/// QProcess: ThreadSanitizer takes QProcess's clone of the process for a fork of a threaded
/// program, and then stops watching the thread that started it.
class PrivateBus
{
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    /// Starts the daemon and reads the address it listens on; a test failure when it cannot.
    void start()
    {
        int output[2];
        QVERIFY(::pipe2(output, O_CLOEXEC) == 0);
        m_output = output[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // The daemon gets SIGTERM when this process ends.
        const char* argv[] = { "setpriv", "--pdeathsig", "TERM", "--", "dbus-daemon", "--session",
            "--nofork", "--print-address=1", nullptr };
        const int spawned
            = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (spawned != 0) {
            m_pid = 0;
            QFAIL("dbus-daemon could not be started");
        }

        QByteArray line;
        const QDeadlineTimer deadline(10000);
        while (!line.contains('\n')) {
            pollfd wait { m_output, POLLIN, 0 };
            QVERIFY2(::poll(&wait, 1, static_cast<int>(deadline.remainingTime())) > 0,
                "dbus-daemon told no address");
            char buffer[256];
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            QVERIFY2(got > 0, "dbus-daemon ended without an address");
            line.append(buffer, got);
        }
        m_address = QString::fromUtf8(line.left(line.indexOf('\n')).trimmed());
        QVERIFY(!m_address.isEmpty());
    }

    const QString& address() const { return m_address; }

private:
    pid_t m_pid = 0;
    int m_output = -1; // the daemon's standard output, kept open while it runs
    QString m_address;
};
