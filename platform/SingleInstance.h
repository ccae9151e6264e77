// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>

/// Keeps one running program per alarm folder, since the alarm files lie in the current folder
/// and a second window's close would overwrite the first one's alarms. The first program of a
/// folder holds an flock()ed lock file, which the kernel lets go when the program ends in any
/// way (a crash included), and listens on a local socket beside it; a later start in the same
/// folder finds the lock taken and asks the first, through that socket, to bring its window
/// forward. The lock and the socket lie in the user's runtime folder, or a folder of the user's
/// own cache where that is missing, never in a folder others may write to. Only the same user's
/// programs are answered, and a later start talks only to the same user's socket and program.
/// GUI thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    /// folder: the alarm folder (made canonical here); runtimeDirectory: where the lock and the
    /// socket lie, the user's runtime folder when empty.
    explicit SingleInstance(
        const QString& folder, const QString& runtimeDirectory = {}, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// True when this program is the first in its folder: it holds the folder's lock. False when
    /// another holds it, and when no lock could be had (lockFailure()): a program that cannot
    /// make sure it is alone does not write the folder's alarms.
    bool isFirst() const { return m_first; }
    /// Why no lock could be had; empty when the lock was had or is held by another program.
    QString lockFailure() const { return m_lockFailure; }

    /// For a later start: asks the first program to come forward and waits up to timeoutMs for
    /// its answer. False when it could not be reached.
    bool askFirstToComeForward(int timeoutMs);

    /// The lock file's and the socket's name without their endings: one per folder and user.
    static QString baseName(const QString& canonicalFolder);

Q_SIGNALS:
    /// In the first program: a later start in the same folder asks for the window.
    void comeForwardRequested();

private:
    void answer();
    /// Reads what a client sent and answers a whole request; false when the client is done with.
    bool readClient(int fd);

    QString m_socketPath;
    QString m_lockFailure;
    int m_lockFd = -1;
    bool m_first = true;
    int m_listenFd = -1; // listening; -1 when a later start cannot reach this one
    std::map<int, QByteArray> m_clients; // the connections not yet answered, by socket
};
