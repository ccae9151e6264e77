// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Compact stopwatch mode, the window's side: the main window as a small strip above all others,
// holding the Stopwatch page's elapsed time, "Big", "Lap" and "Start"/"Stop". Each mode keeps a
// window position of its own in the settings file, written the moment the mode is left.
#include "app/vezizovazi.h"
#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "pages/stopwatch/StopwatchPage.h"
#include "platform/ErrorBoundary.h"
#include "platform/PageControl.h"

#include <exception>

namespace {

// The window's client areas. The layout was drawn for a frame and title bar that added 8 x 27
// pixels, so its outer sizes of 311 x 220 and 254 x 59 are these client areas.
constexpr QSize kFullClient { 303, 193 };
constexpr QSize kCompactClient { 246, 32 };
// The tabs of the strip reach one pixel past its client area, so that no frame of theirs shows.
constexpr QSize kCompactTabs { 248, 33 };

} // namespace

void TForm1::Resize(bool compact)
{
    setFixedSize(compact ? kCompactClient : kFullClient);
    PageControl1->resize(compact ? kCompactTabs : kFullClient);
}

void TForm1::LayOut(bool compact)
{
    // The strip is the Stopwatch page alone: no tab, key or screen reader reaches another page.
    if (compact) {
        PageControl1->showOnly(TabSheet4);
    } else {
        PageControl1->showAll();
        PageControl1->setCurrentWidget(TabSheet4);
    }
    m_stopwatchPage->LayOutStrip(compact);
    Resize(compact);
}

void TForm1::EnterCompactMode()
{
    namespace Key = SettingsKeys;
    try {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        hide();
        WriteWindowPosition(Key::Top, Key::Left);
    } catch (...) {
        // The full window stays as it was, never hidden for good by a position it cannot store.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
        throw;
    }
    ReadWindowPosition(Key::SmallTop, Key::SmallLeft);
    LayOut(true);
    show();
}

void TForm1::RestoreNormalSize()
{
    namespace Key = SettingsKeys;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    hide();
    LayOut(false);
    // A strip position the file refuses is reported once the full window is back where it was
    // left, shown: never a hidden window, nor one left where the strip was.
    std::exception_ptr refused;
    try {
        WriteWindowPosition(Key::SmallTop, Key::SmallLeft);
    } catch (...) {
        refused = std::current_exception();
    }
    ReadWindowPosition(Key::Top, Key::Left);
    show();
    if (refused)
        std::rethrow_exception(refused);
}

void TForm1::LeaveCompactModeForAlert()
{
    if (!m_stopwatchPage || !m_stopwatchPage->CompactModeOn())
        return;
    const std::optional<QString> error = ErrorOf([this] { RestoreNormalSize(); });
    if (!error)
        return;
    // Held for the end of the innermost alert; shown at once when no alert runs.
    if (!m_alertError)
        ShowException(*error);
    else if (!*m_alertError)
        *m_alertError = *error;
}

void TForm1::ReadWindowPosition(QStringView topKey, QStringView leftKey)
{
    const ProfileValues saved = Settings->values();
    const int top = saved.readInteger(SettingsKeys::Position, topKey, SettingsKeys::DefaultTop);
    const int left = saved.readInteger(SettingsKeys::Position, leftKey, SettingsKeys::DefaultLeft);
    // A window's position is its outer frame's, whatever frame the desktop draws.
    move(left, top);
}

void TForm1::WriteWindowPosition(QStringView topKey, QStringView leftKey)
{
    // pos() is the outer frame's corner. x(), y() and frameGeometry() are a frame off between a
    // change of the window's flags and its next showing.
    const QPoint corner = pos();
    Settings->writeInteger(SettingsKeys::Position, topKey, corner.y());
    Settings->writeInteger(SettingsKeys::Position, leftKey, corner.x());
}
