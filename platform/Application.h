// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ApplicationTitle.h"

#include <QApplication>
#include <QString>

class QWidget;

/// The application object: its title (ApplicationTitle) and its main window's restore. GUI thread
/// only.
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);

    /// Backstop of the error boundary for an error that escapes an unguarded event handler.
    bool notify(QObject* receiver, QEvent* event) override;

    static QString Title() { return ApplicationTitle::text(); }
    static void setTitle(const QString& title) { ApplicationTitle::setText(title); }

    /// Un-minimises the main window if it is minimised; does nothing otherwise.
    static void Restore(QWidget* mainWindow);
};

/// Asks the desktop to bring a window to the front. The desktop may refuse; nothing is reported.
void SetForegroundWindow(QWidget* window);
