// Compact stopwatch mode: the main window as a small strip above all others, holding the elapsed
// time, "Big", "Lap" and "Start"/"Stop". The mode is on while SWSmall reads "Big". Each mode keeps
// a window position of its own in the settings file, written the moment the mode is left.
#include "app/vezizovazi.h"
#include "common/Captions.h"
#include "common/SettingsKeys.h"
#include "platform/MouseDownButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The window's client areas. The layout was drawn for a frame and title bar that added 8 x 27
// pixels, so its outer sizes of 311 x 220 and 254 x 59 are these client areas.
constexpr QSize kFullClient { 303, 193 };
constexpr QSize kCompactClient { 246, 32 };

/// Where the strip's controls sit, and where they go back to, on the Stopwatch page.
struct StripPlaces
{
    QPoint time;
    QRect small;
    QRect lap;
    QRect start;
    QSize pageControl;
};

constexpr StripPlaces kFullPlaces { { 120, 10 }, { 248, 10, 41, 35 }, { 200, 88, 89, 35 },
    { 200, 127, 89, 35 }, kFullClient };
constexpr StripPlaces kCompactPlaces { { 1, 1 }, { 71, 1, 28, 21 }, { 104, 1, 65, 21 },
    { 174, 1, 65, 21 }, { 248, 33 } };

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
    for (QWidget* control : std::initializer_list<QWidget*> { LabelCurrentTime, SWLog, SWReset })
        control->hide();
    setFixedSize(kCompactClient);
    // With no tab shown the page control has no tab row and shows the Stopwatch page alone.
    for (QWidget* sheet : { TabSheet1, TabSheet2, TabSheet4, TabSheet5, TabSheet6 })
        PageControl1->setTabVisible(PageControl1->indexOf(sheet), false);
    PageControl1->setCurrentWidget(TabSheet4);
    CurrentTime->move(kCompactPlaces.time);
    CurrentFreeze->move(kCompactPlaces.time);
    SWSmall->setGeometry(kCompactPlaces.small);
    SWLap->setGeometry(kCompactPlaces.lap);
    SWStart->setGeometry(kCompactPlaces.start);
    PageControl1->resize(kCompactPlaces.pageControl);
    SWSmall->setText(Captions::Big);
    show();
}

void TForm1::RestoreNormalSize()
{
    namespace Key = SettingsKeys;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    hide();
    for (QWidget* control : std::initializer_list<QWidget*> { LabelCurrentTime, SWLog, SWReset })
        control->show();
    setFixedSize(kFullClient);
    for (QWidget* sheet : { TabSheet1, TabSheet2, TabSheet4, TabSheet5, TabSheet6 })
        PageControl1->setTabVisible(PageControl1->indexOf(sheet), true);
    PageControl1->setCurrentWidget(TabSheet4);
    CurrentTime->move(kFullPlaces.time);
    CurrentFreeze->move(kFullPlaces.time);
    SWSmall->setGeometry(kFullPlaces.small);
    SWLap->setGeometry(kFullPlaces.lap);
    SWStart->setGeometry(kFullPlaces.start);
    PageControl1->resize(kFullPlaces.pageControl);
    SWSmall->setText(Captions::Small);
    try {
        WriteWindowPosition(Key::SmallTop, Key::SmallLeft);
    } catch (...) {
        // The full window shows where the strip was rather than staying hidden.
        show();
        throw;
    }
    ReadWindowPosition(Key::Top, Key::Left);
    show();
}
