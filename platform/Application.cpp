#include "platform/Application.h"

#include "platform/ErrorBoundary.h"

#include <QWidget>

namespace {
QString& applicationTitle()
{
    static QString title = QStringLiteral("Zelvane");
    return title;
}
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { }

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString TApplication::Title()
{
    return applicationTitle();
}

void TApplication::setTitle(const QString& title)
{
    applicationTitle() = title;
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
