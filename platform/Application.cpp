// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Application.h"

#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"

#include <QWidget>

namespace {

/// Settings of the display connection, made before the application object opens it.
int& PrepareDisplayConnection(int& argc)
{
    // The windows are small: their few changed pixels cost less sent over the X connection than
    // put through a shared-memory segment, each of whose flushes brings a completion event back
    // and wakes two threads. A user's own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(PrepareDisplayConnection(argc), argv)
{
    // Every window is drawn in this font; as the application's font it is the only one loaded at
    // start-up.
    setFont(FormFont());
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void TApplication::Restore(QWidget* mainWindow)
{
    if (mainWindow->isMinimized())
        mainWindow->showNormal();
}

void SetForegroundWindow(QWidget* window)
{
    window->raise();
    window->activateWindow();
}
