// Compact stopwatch mode: the main window as a small strip above all others, holding the elapsed
// time, "Big", "Lap" and "Start"/"Stop". The mode is on while SWSmall reads "Big". Each mode keeps
// a window position of its own in the settings file, written the moment the mode is left.
#include "app/vezizovazi.h"
#include "common/Captions.h"
#include "common/SettingsKeys.h"
#include "platform/ErrorBoundary.h"
#include "platform/MouseDownButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <exception>

namespace {

// The window's client areas. The layout was drawn for a frame and title bar that added 8 x 27
// pixels, so its outer sizes of 311 x 220 and 254 x 59 are these client areas.
constexpr QSize kFullClient { 303, 193 };
constexpr QSize kCompactClient { 246, 32 };

/// Where the strip's controls sit, and where they go back to, on the Stopwatch page.
struct StripPlaces
{
    QSize client;
    QPoint time;
    QRect small;
    QRect lap;
    QRect start;
    QSize pageControl;
};

constexpr StripPlaces kFullPlaces { kFullClient, { 120, 10 }, { 248, 10, 41, 35 },
    { 200, 88, 89, 35 }, { 200, 127, 89, 35 }, kFullClient };
constexpr StripPlaces kCompactPlaces { kCompactClient, { 1, 1 }, { 71, 1, 28, 21 },
    { 104, 1, 65, 21 }, { 174, 1, 65, 21 }, { 248, 33 } };

/// Lays the window out as the strip or as the full window, the Stopwatch page in front either
/// way. The window's flags, visibility and position are left to the caller.
void layOut(TForm1& form, bool compact)
{
    const StripPlaces& places = compact ? kCompactPlaces : kFullPlaces;
    for (QWidget* control :
        std::initializer_list<QWidget*> { form.LabelCurrentTime, form.SWLog, form.SWReset })
        control->setVisible(!compact);
    form.setFixedSize(places.client);
    // The strip is the Stopwatch page alone: no tab, key or screen reader reaches another page.
    if (compact) {
        form.PageControl1->showOnly(form.TabSheet4);
    } else {
        form.PageControl1->showAll();
        form.PageControl1->setCurrentWidget(form.TabSheet4);
    }
    form.CurrentTime->move(places.time);
    form.CurrentFreeze->move(places.time);
    form.SWSmall->setGeometry(places.small);
    form.SWLap->setGeometry(places.lap);
    form.SWStart->setGeometry(places.start);
    form.PageControl1->resize(places.pageControl);
    form.SWSmall->setText(compact ? Captions::Big : Captions::Small);
}

} // namespace

void TForm1::SWSmallClick()
{
    if (SWSmall->text() != Captions::Small) {
        RestoreNormalSize();
        return;
    }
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
    layOut(*this, true);
    show();
}

void TForm1::RestoreNormalSize()
{
    namespace Key = SettingsKeys;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    hide();
    layOut(*this, false);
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

bool TForm1::CompactModeOn() const
{
    return SWSmall && SWSmall->text() == Captions::Big;
}

void TForm1::LeaveCompactModeForAlert()
{
    if (!CompactModeOn())
        return;
    if (const std::optional<QString> error = ErrorOf([this] { RestoreNormalSize(); }))
        DeferAlertError(*error);
}
