// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/// Small helpers shared by the alarm tests. GUI thread (or the test's one thread) only.

/// The message of the AppError that action raises; an empty text when it raises none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error.message();
    }
    return QString();
}

/// The bytes of file name, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// How a child program ended, and what it printed on standard output.
struct ChildRun
{
    bool exited = false;
    int exitCode = -1;
    /// The signal that ended it; 0 when it exited.
    int signal = 0;
    QByteArray output;
};

/// Runs alarm_save_child (beside the test) with arguments, and environment variables set on top of
/// the test's own ("NAME=value"), and waits for it. Plain fork and exec rather than QProcess,
/// whose way of starting a child the thread sanitizer takes for a fork that goes on running.
inline ChildRun RunSaveChild(const QStringList& arguments, const QStringList& environment = {})
{
    const QByteArray program = QFile::encodeName(
        QCoreApplication::applicationDirPath() + QStringLiteral("/alarm_save_child"));
    std::vector<QByteArray> argumentBytes { program };
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes;
    for (const QString& variable : environment)
        environmentBytes.push_back(variable.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    ChildRun run;
    if (::pipe(pipeFds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        for (QByteArray& variable : environmentBytes)
            ::putenv(variable.data());
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            run.output.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}
