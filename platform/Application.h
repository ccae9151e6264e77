#pragma once

#include <QApplication>
#include <QString>

class QWidget;

/// The application object: its title (what the task bar shows) and its main window's restore.
/// The title is kept here rather than as Qt's display name, which Qt would append to every
/// window title. GUI thread only.
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);

    /// Backstop of the error boundary for an error that escapes an unguarded event handler.
    bool notify(QObject* receiver, QEvent* event) override;

    static QString Title();
    static void setTitle(const QString& title);

    /// Un-minimises the main window if it is minimised; does nothing otherwise.
    static void Restore(QWidget* mainWindow);
};

/// Asks the desktop to bring a window to the front. The desktop may refuse; nothing is reported.
void SetForegroundWindow(QWidget* window);
