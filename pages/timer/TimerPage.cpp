// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Timer page: its controls, the handlers and the view the countdown rules work on.
#include "pages/timer/TimerPage.h"

#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "common/TimeText.h"
#include "components/ThdTimer.h"
#include "pages/PageHost.h"
#include "pages/timer/CountdownRules.h"
#include "platform/DesktopNotifications.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/SpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

/// The Timer page's controls as the countdown rules see them.
class TimerPage::View final : public CountdownView
{
public:
    explicit View(TimerPage& page) : m_page(page) { }

    TimerFields fields() const override
    {
        // The order must follow TimerFields: hours, minutes, seconds. All three are int, so a swap
        // would still compile: 1, 2 and 3 give a period of 3723 seconds, but with hours and
        // seconds exchanged 10921.
        return { m_page.SpinEdit4->value(), m_page.SpinEdit1->value(), m_page.SpinEdit3->value() };
    }

    RepeatMode repeatMode() const override
    {
        if (m_page.RadioButtonRunOnce->isChecked())
            return RepeatMode::RunOnce;
        if (m_page.RadioButtonRepeat->isChecked())
            return RepeatMode::Repeat;
        if (m_page.RadioButtonrunxtimes->isChecked())
            return RepeatMode::RunXTimes;
        // All three switches can be clear after LoadTimerPage. CountdownTick then neither ends the
        // run nor lowers the run count, so the period starts again as with Repeat.
        return RepeatMode::None;
    }

    int runCount() const override { return m_page.SpinEdit2->value(); }
    // Changing the field also runs SpinEdit2Click, which checks "Run". That alters nothing here,
    // because CountdownTick lowers the count only in that mode. A count of 3 becomes 2, then 1,
    // and the third period is the last.
    void setRunCount(int count) override { m_page.SpinEdit2->setValue(count); }
    bool showAlarm() const override { return m_page.CheckBox1->isChecked(); }
    // The timer's own enabled state is the only record of running, so there is no second flag to
    // keep in step.
    bool running() const override { return m_page.TimerTimer->Enabled(); }
    void setRunning(bool running) override { m_page.TimerTimer->setEnabled(running); }

    // The mode is read from the page and not from the button's text, which is translated.
    StartCaption caption() const override { return m_page.m_startMode; }

    void setCaption(StartCaption caption) override
    {
        // Mode and text change together here; setting either one elsewhere would make the button
        // show something other than what a click does.
        m_page.m_startMode = caption;
        m_page.ButtonTimerStart->setText(StartCaptionText(caption));
    }

    void setStartEnabled(bool enabled) override { m_page.ButtonTimerStart->setEnabled(enabled); }
    void showCountdown(std::int32_t seconds) override
    {
        m_page.Edit1->setText(CountdownText(seconds));
    }

    void showCountdownAtTickEnd(std::int32_t seconds) override
    {
        // The edit's text layout is the costliest part of a tick. Queued, it runs as soon as the
        // handler has returned and the timer's next sleep has begun, unless a click has changed
        // the countdown meanwhile and shown it itself.
        TimerPage* const page = &m_page;
        // The lambda captures the page and not this View, which is a local of the tick's handler
        // and gone by the time the call runs. With Edit1 as the context object, Qt drops the call
        // if the edit is destroyed first.
        QMetaObject::invokeMethod(
            m_page.Edit1,
            [page, seconds] {
                // CountdownTick has stored the new value before it asks for the display, so the
                // two normally agree. If a tick queues 41 and a Reset then loads 90 and shows it,
                // the late 41 is dropped instead of overwriting the 90.
                if (page->RemainingSeconds == seconds)
                    page->Edit1->setText(CountdownText(seconds));
            },
            Qt::QueuedConnection);
    }

    void showTimesUp(bool shown) override
    {
        // ButtonTimerStart is left out on purpose: it has to stay visible to take the "OK" click.
        // The switches, the run count and its label are children of GroupBox1 and disappear with
        // it.
        const std::initializer_list<QWidget*> setUp = { m_page.SpinEdit4, m_page.SpinEdit1,
            m_page.SpinEdit3, m_page.GroupBox1, m_page.Label1, m_page.Label2, m_page.Label4,
            m_page.CheckBox1, m_page.Edit1, m_page.Button2 };
        for (QWidget* control : setUp)
            control->setVisible(!shown);
        m_page.LabelTimes->setVisible(shown);
        m_page.LabelUp->setVisible(shown);
    }

    void alert() override
    {
        PageHost& host = m_page.m_host;
        host.LeaveCompactModeForAlert();
        host.CloseLapLog();
        host.BringForward();
        // Many desktops refuse to raise a window: the alert is also seen in a notification and
        // in the task bar.
        if (DesktopNotifications* notifications = host.Notifications()) {
            notifications->post(
                DesktopNotifications::Alert::TimesUp, TimerPage::tr("Time's Up!"), QString(), {});
        }
        // The siren comes last because the call lasts as long as it sounds. CountdownTick sets
        // "OK" only after that, so a handler running meanwhile still finds Start or Stop.
        host.SoundAlarm();
    }

    void showTimerPage() override { m_page.m_host.ShowPage(m_page.TabSheet1); }

private:
    // The View keeps no state of its own, so each handler can build one on the stack, and two
    // alive at once during the siren work on the same page.
    TimerPage& m_page;
};

QString TimerPage::StartCaptionText(StartCaption mode)
{
    // Without a default label, compilers can warn when a new mode is not handled. Start leaves the
    // switch and takes the final return.
    switch (mode) {
    case StartCaption::Stop:
        return tr("Stop");
    case StartCaption::OK:
        return tr("OK");
    case StartCaption::Start:
        break;
    }
    return tr("Start");
}

namespace {

/// A period field: stepped only, in the colour of the page.
SpinEdit* makeField(
    QWidget* parent, QRect geometry, int maximum, int minimum, const QString& accessibleName)
{
    // The order changes here: makeField takes the maximum before the minimum, so a call with 23, 0
    // passes on 0, 23, 0.
    auto* edit = new SpinEdit(parent, minimum, maximum, minimum);
    edit->setGeometry(geometry);
    edit->setCursor(Qt::ArrowCursor);
    SetFieldColour(edit, QPalette::Window);
    edit->setAccessibleName(accessibleName);
    return edit;
}

QLabel* makeTimesUpLabel(QWidget* parent, const QString& caption, QRect geometry)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setFont(DisplayFont(64));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    // Hidden explicitly, or Qt would show it together with the sheet, over the period fields.
    label->hide();
    return label;
}

/// Sets one switch of a group, which may also leave all of them clear.
void setSwitch(QRadioButton* button, bool checked)
{
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted to
    // clear one. When checking, it stays on, and the siblings are cleared as usual.
    button->setAutoExclusive(checked);
    button->setChecked(checked);
    button->setAutoExclusive(true);
}

} // namespace

TimerPage::TimerPage(QWidget* sheet, PageHost& host, TimerClock& timerClock)
    : TabSheet1(sheet), m_host(host), m_startMode(StartCaption::Start)
{
    // Disabled the moment it exists, so its worker waits before its first sleep and the first
    // start ticks one full interval later.
    TimerTimer = new TThreadedTimer(this, timerClock);
    TimerTimer->setEnabled(false);
    TimerTimer->setOnTimer([this](QObject*) { RunHandler([this] { TimerTimerTimer(); }); });
    TimerTimer->setThreadPriority(TThreadPriority::tpNormal);

    QWidget* page = TabSheet1;
    SpinEdit4 = makeField(page, { 8, 8, 41, 22 }, 23, 0, tr("Hours"));
    Label4 = MakeLabel(page, tr("Hours", "the label after the field"), { 56, 10, 28, 13 });
    SpinEdit1 = makeField(page, { 96, 8, 41, 22 }, 59, 0, tr("Minutes"));
    Label1 = MakeLabel(page, tr("Minutes", "the label after the field"), { 144, 10, 41, 13 });
    SpinEdit3 = makeField(page, { 192, 8, 41, 22 }, 59, 0, tr("Seconds"));
    Label2 = MakeLabel(page, tr("Seconds", "the label after the field"), { 240, 10, 42, 13 });

    GroupBox1 = new QGroupBox(tr("Repeat mode"), page);
    GroupBox1->setGeometry(8, 40, 169, 121);
    RadioButtonRunOnce = new QRadioButton(tr("Run only once"), GroupBox1);
    PlaceWidened(RadioButtonRunOnce, { 8, 24, 89, 17 });
    RadioButtonRunOnce->setChecked(true);
    RadioButtonRepeat = new QRadioButton(tr("Repeat continuously"), GroupBox1);
    PlaceWidened(RadioButtonRepeat, { 8, 56, 129, 17 });
    RadioButtonRepeat->setToolTip(tr("Retrigger when finished."));
    RadioButtonrunxtimes = new QRadioButton(tr("Run", "Run [n] times"), GroupBox1);
    PlaceWidened(RadioButtonrunxtimes, { 8, 88, 41, 17 });
    // The minimum of 1 fits CountdownTick, which takes 1 as the last run and never writes a lower
    // count.
    SpinEdit2 = makeField(GroupBox1, { 56, 86, 41, 22 }, 50, 1,
        tr("Run times", "the accessible name of the run count"));
    Label3 = MakeLabel(GroupBox1, tr("times", "Run [n] times"), { 104, 88, 24, 17 });

    CheckBox1 = new QCheckBox(tr("Show Alarm"), page);
    PlaceWidened(CheckBox1, { 200, 48, 81, 17 });
    CheckBox1->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("00 : 00 : 00"), page);
    Edit1->setGeometry(200, 72, 65, 21);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    Edit1->setCursor(Qt::ArrowCursor);
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setAccessibleName(tr("Time left"));
    SetFieldColour(Edit1, QPalette::Window);
    Button2 = MakeButton(page, tr("Reset"), { 200, 104, 65, 25 });
    ButtonTimerStart
        = MakeButton(page, StartCaptionText(StartCaption::Start), { 200, 136, 65, 25 });
    // Matches the fields, which are all zero until one is set or loaded.
    ButtonTimerStart->setEnabled(false);

    LabelTimes
        = makeTimesUpLabel(page, tr("Time's", "the first line of Time's Up!"), { 8, 8, 202, 75 });
    LabelUp
        = makeTimesUpLabel(page, tr("Up!", "the second line of Time's Up!"), { 32, 88, 106, 75 });

    // Connected once all controls exist. The handler works from the current values of all three
    // fields, so running it twice for one action does no harm.
    for (SpinEdit* field : { SpinEdit4, SpinEdit1, SpinEdit3 }) {
        connect(field, &SpinEdit::changed, this, Guarded(this, &TimerPage::SpinEdit3Change));
        connect(field, &SpinEdit::clicked, this, Guarded(this, &TimerPage::SpinEdit3Change));
    }
    connect(SpinEdit2, &SpinEdit::changed, this, Guarded(this, &TimerPage::SpinEdit2Click));
    connect(SpinEdit2, &SpinEdit::clicked, this, Guarded(this, &TimerPage::SpinEdit2Click));
    connect(ButtonTimerStart, &QPushButton::clicked, this,
        Guarded(this, &TimerPage::ButtonTimerStartClick));
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TimerPage::Button2Click));
}

void TimerPage::LoadTimerPage(const TimerPageValues& values)
{
    SpinEdit4->setValue(values.hours);
    SpinEdit1->setValue(values.minutes);
    SpinEdit3->setValue(values.seconds);
    View view(*this);
    // Loading zeros into fresh fields changes nothing and may run no handler, so the rule is
    // applied here in any case.
    CountdownFieldsChanged(view);
    // If several switches are stored as set, the last one wins. The run count must follow them:
    // run once stored with a count of 5 ends with "Run" checked.
    setSwitch(RadioButtonRunOnce, values.runOnce);
    setSwitch(RadioButtonRepeat, values.repeat);
    setSwitch(RadioButtonrunxtimes, values.runXTimes);
    // A stored count other than 1 changes the field, whose handler checks "Run".
    SpinEdit2->setValue(values.times);
    CheckBox1->setChecked(values.showAlarm);
}

void TimerPage::SpinEdit3Change()
{
    View view(*this);
    CountdownFieldsChanged(view);
}

void TimerPage::SpinEdit2Click()
{
    RadioButtonrunxtimes->setChecked(true);
}

void TimerPage::ButtonTimerStartClick()
{
    View view(*this);
    // "OK" puts the Time's Up display away, and its notification with it.
    if (view.caption() == StartCaption::OK) {
        if (DesktopNotifications* notifications = m_host.Notifications())
            notifications->withdraw(DesktopNotifications::Alert::TimesUp);
    }
    // The test for "OK" has to come before this call, which replaces that mode with Stop or Start.
    CountdownStartClick(view, RemainingSeconds);
}

void TimerPage::Button2Click()
{
    View view(*this);
    // The timer is not touched, so a running countdown goes on from the reloaded period. With all
    // fields zero, the remaining time is kept and merely shown again.
    CountdownReset(view, RemainingSeconds);
}

void TimerPage::TimerTimerTimer()
{
    // A tick handed over before the last save finds the settings it could write gone.
    if (m_closed)
        return;
    View view(*this);
    // RemainingSeconds is passed by reference, so a click handled during the siren works on the
    // same value as the tick.
    m_host.RunAlert([&] { CountdownTick(view, RemainingSeconds); });
}

TimerPage::~TimerPage() = default;

void TimerPage::ReadSettings(const ProfileValues& saved)
{
    namespace Key = SettingsKeys;
    // Each read below passes the member's initial value as its fallback, which keeps the defaults
    // in TimerPageValues alone.
    TimerPageValues timer;
    timer.hours = saved.readInteger(Key::Timer, Key::Hours, timer.hours);
    timer.minutes = saved.readInteger(Key::Timer, Key::Minutes, timer.minutes);
    timer.seconds = saved.readInteger(Key::Timer, Key::Seconds, timer.seconds);
    timer.runOnce = saved.readBool(Key::Timer, Key::RunOnce, timer.runOnce);
    timer.repeat = saved.readBool(Key::Timer, Key::Repeat, timer.repeat);
    timer.runXTimes = saved.readBool(Key::Timer, Key::RunXTimes, timer.runXTimes);
    timer.times = saved.readInteger(Key::Timer, Key::Times, timer.times);
    timer.showAlarm = saved.readBool(Key::Timer, Key::ShowAlarm, timer.showAlarm);
    LoadTimerPage(timer);
}

void TimerPage::WriteSettings(ProfileFile& settings) const
{
    namespace Key = SettingsKeys;
    settings.writeInteger(Key::Timer, Key::Hours, SpinEdit4->value());
    settings.writeInteger(Key::Timer, Key::Minutes, SpinEdit1->value());
    settings.writeInteger(Key::Timer, Key::Seconds, SpinEdit3->value());
    settings.writeBool(Key::Timer, Key::RunOnce, RadioButtonRunOnce->isChecked());
    settings.writeBool(Key::Timer, Key::Repeat, RadioButtonRepeat->isChecked());
    settings.writeBool(Key::Timer, Key::RunXTimes, RadioButtonrunxtimes->isChecked());
    // This is the count as CountdownTick has left it: a run set to 5 and saved after two periods
    // stores 3.
    settings.writeInteger(Key::Timer, Key::Times, SpinEdit2->value());
    settings.writeBool(Key::Timer, Key::ShowAlarm, CheckBox1->isChecked());
}

void TimerPage::Close()
{
    // Disabling cannot take back a tick already handed over; TimerTimerTimer drops that one by
    // testing m_closed.
    TimerTimer->setEnabled(false);
    m_closed = true;
}

QString TimerPage::StatusText() const
{
    // Taken from the display and not from RemainingSeconds, so the title agrees with the page even
    // while a tick's text is still queued.
    return tr("Timer: %1 left", "the window title; %1 is the countdown").arg(Edit1->text());
}
