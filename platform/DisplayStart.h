// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

/// Reads one environment variable; empty when unset. Lets the choice below be decided on a
/// made-up environment.
using EnvironmentLookup = std::function<QByteArray(const char* name)>;

/// The process's own environment.
QByteArray ProcessEnvironment(const char* name);

/// How the program reaches a display, decided before the application object exists.
struct DisplayChoice
{
    /// False when there is no display to try: neither X nor Wayland is named and the user chose
    /// no platform.
    bool found = true;
    /// The Qt platform list to start with; empty keeps Qt's own choice.
    QByteArray platform;
};

/// Chooses the display platform. The window's position, the lap log's placement beside it and
/// the stay-on-top strip all rely on what X allows and native Wayland forbids, so a Wayland
/// session with an X display (XWayland) runs on X, falling back to Wayland if that display
/// cannot be opened. A platform the user set (QT_QPA_PLATFORM or -platform) always wins.
DisplayChoice ChooseDisplay(const EnvironmentLookup& environment, bool platformOnCommandLine);

/// True if the arguments carry Qt's -platform option.
bool HasPlatformOption(int argc, char** argv);

/// The plain text shown when there is no display to try.
QString NoDisplayMessage();

/// The program's arguments with the chosen platform put in front for Qt to read. QApplication
/// keeps pointers into them, so this outlives the application object.
class StartupArguments
{
public:
    StartupArguments(int argc, char** argv, const QByteArray& platform);
    StartupArguments(const StartupArguments&) = delete;
    StartupArguments& operator=(const StartupArguments&) = delete;

    int& count() { return m_count; }
    char** values() { return m_values.data(); }

private:
    QByteArray m_platformOption = QByteArrayLiteral("-platform");
    QByteArray m_platform;
    std::vector<char*> m_values;
    int m_count = 0;
};

/// Held while the application object is built: when Qt cannot start any display platform it
/// would abort with advice to reinstall; this says plainly that no display was found instead
/// and ends the process with status 1. Qt's other messages meanwhile are held back and passed
/// on once the display is open. GUI thread, one at a time.
class DisplayOpenGuard
{
public:
    explicit DisplayOpenGuard(const EnvironmentLookup& environment);
    ~DisplayOpenGuard();
    DisplayOpenGuard(const DisplayOpenGuard&) = delete;
    DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;
};
