// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

/// Watches the window's native window for its first expose. The widget draws itself as it
/// handles that event, after this filter has seen it, so the work is queued behind it. A child
/// of the window: destroyed with it, and its timers with it, so the work never outlives it.
class FirstExposeWatcher final : public QObject
{
public:
    FirstExposeWatcher(QWidget* window, std::function<void()> work, int fallbackMs)
        : QObject(window), m_work(std::move(work))
    {
        QWindow* native = window->windowHandle();
        if (native && native->isExposed()) // some platforms expose as the window shows
            QTimer::singleShot(0, this, [this] { runOnce(); });
        else if (native)
            native->installEventFilter(this);
        QTimer::singleShot(fallbackMs, this, [this] { runOnce(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { runOnce(); });
        }
        return false;
    }

private:
    void runOnce()
    {
        if (!m_work)
            return;
        const std::function<void()> work = std::exchange(m_work, {});
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void AfterFirstFrame(QWidget* window, std::function<void()> work, int fallbackMs)
{
    new FirstExposeWatcher(window, std::move(work), fallbackMs);
}
