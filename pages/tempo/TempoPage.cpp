// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Tempo page: the tap-tempo counter and the metronome, their controls, the handlers and the
// views their rules work on.
#include "pages/tempo/TempoPage.h"

#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "common/TickSource.h"
#include "components/ThdTimer.h"
#include "pages/tempo/TempoRules.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/MouseDownButton.h"
#include "platform/SpinEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Serves as the place at creation and as the base for every later widening, so a longer caption is
// measured from here and not from an already widened label.
const QRect kCountlabelPlace { 91, 40, 30, 13 };

/// The Tempo Counter's controls as the counter's rules see them.
class TapCounterPageView final : public TapCounterView
{
public:
    TapCounterPageView(TempoPage& page, const TickSource& ticks) : m_page(page), m_ticks(ticks) { }

    std::int32_t tickCount() const override { return m_ticks.tickCount(); }
    int multiplier() const override { return m_page.CountMultiplier->value(); }
    void showTotalCount(std::int32_t total) override
    {
        m_page.Countbox->setText(QString::number(total));
    }
    void showTempo(const std::string& text) override
    {
        m_page.Edit2->setText(QString::fromStdString(text));
    }

private:
    TempoPage& m_page;
    const TickSource& m_ticks;
};

/// The Tempo Generator's controls and TGenTimer as the metronome's rules see them.
class MetronomePageView final : public MetronomeView
{
public:
    using Beep = std::function<void()>;

    // The view is built on the stack for a single handler call. Without a beep argument it can
    // still switch the timer and caption, and beep() does nothing.
    explicit MetronomePageView(TempoPage& page, Beep beep = {})
        : m_page(page), m_beep(std::move(beep))
    { }

    MetronomeCaption caption() const override { return m_page.Metronome; }
    void setCaption(MetronomeCaption caption) override
    {
        m_page.Metronome = caption;
        m_page.Tempogenbutton->setText(TempoPage::MetronomeCaptionText(caption));
    }
    void setTimerEnabled(bool enabled) override { m_page.TGenTimer->setEnabled(enabled); }
    void setTimerInterval(std::uint16_t milliseconds) override
    {
        m_page.TGenTimer->setInterval(milliseconds);
    }
    int tempo() const override { return m_page.SpinEditTempo->shownNumber(); }
    void beep() override
    {
        if (m_beep)
            m_beep();
    }

private:
    TempoPage& m_page;
    Beep m_beep;
};

// The geometry is relative to the group box, which also owns the field. The text starts as "0",
// which StatusText shows until a first tempo is measured.
QLineEdit* makeEdit(QWidget* group, QRect geometry, const QString& accessibleName)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), group);
    edit->setGeometry(geometry);
    // No tab stop; a click still gives the focus.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setAccessibleName(accessibleName);
    return edit;
}

} // namespace

QString TempoPage::MetronomeCaptionText(MetronomeCaption caption)
{
    return caption == MetronomeCaption::Stop ? tr("Stop") : tr("Start");
}

QString TempoPage::CountCaptionText(CountCaption caption)
{
    return caption == CountCaption::Count ? tr("count.", "every 1 count.")
                                          : tr("counts.", "every [n] counts.");
}

TempoPage::TempoPage(QWidget* sheet, const TickSource& ticks, TimerClock& timerClock, Beep beep)
    : TabSheet5(sheet), m_ticks(ticks), m_messageBeep(std::move(beep))
{
    // Disabled the moment it exists, so its worker waits before its first sleep and the first
    // start ticks one full interval later.
    TGenTimer = new TThreadedTimer(this, timerClock);
    TGenTimer->setEnabled(false);
    TGenTimer->setOnTimer([this](QObject*) { RunHandler([this] { TGenTimerTimer(); }); });
    TGenTimer->setThreadPriority(TThreadPriority::tpNormal);

    QWidget* page = TabSheet5;

    GroupBoxBeat = new QGroupBox(tr("Tempo Counter"), page);
    GroupBoxBeat->setGeometry(0, 8, 137, 153);
    Label5 = MakeLabel(GroupBoxBeat, tr("Click the Beat button on", "... every [n] count(s)."),
        { 7, 16, 114, 13 });
    Label10 = MakeLabel(GroupBoxBeat, tr("every", "... every [n] count(s)."), { 16, 40, 26, 13 });
    CountMultiplier = new SpinEdit(GroupBoxBeat, 1, 99, 1);
    CountMultiplier->setGeometry(48, 37, 41, 22);
    CountMultiplier->setAccessibleName(tr("Multiplier"));
    CountMultiplier->setAccessibleDescription(tr("Counts per press of Beat"));
    Countlabel = MakeLabel(GroupBoxBeat, CountCaptionText(CountCaption::Count), kCountlabelPlace);
    Button3 = MakeButton<MouseDownButton>(GroupBoxBeat, tr("Beat"), { 8, 120, 121, 25 });
    Label12 = MakeLabel(GroupBoxBeat, tr("Total Count:"), { 8, 64, 58, 13 });
    Countbox = makeEdit(GroupBoxBeat, { 72, 64, 41, 21 }, tr("Total Count"));
    Countbox->setReadOnly(true);
    Countbox->setToolTip(tr("Tracks the count total"));
    Label13 = MakeLabel(GroupBoxBeat, tr("Tempo:"), { 8, 88, 36, 13 });
    Edit2 = makeEdit(GroupBoxBeat, { 72, 88, 41, 21 }, tr("Tempo"));
    Edit2->setAccessibleDescription(tr("Measured tempo in beats per minute"));
    Label14 = MakeLabel(GroupBoxBeat, tr("bpm"), { 18, 104, 20, 13 });

    GroupBoxTG = new QGroupBox(tr("Tempo Generator"), page);
    GroupBoxTG->setGeometry(152, 8, 137, 153);
    Tempodes = MakeLabel(GroupBoxTG, tr("Tempo:"), { 24, 40, 36, 13 });
    SpinEditTempo = new SpinEdit(GroupBoxTG, MinimumTempo, MaximumTempo, 60);
    SpinEditTempo->setTypeable(true);
    SpinEditTempo->setGeometry(72, 37, 49, 22);
    SpinEditTempo->setAccessibleName(tr("Tempo"));
    SpinEditTempo->setAccessibleDescription(tr("beats per minute"));
    Label15 = MakeLabel(GroupBoxTG, tr("beats per minute"), { 24, 64, 78, 13 });
    Tempogenbutton = MakeButton(
        GroupBoxTG, MetronomeCaptionText(MetronomeCaption::Start), { 8, 120, 121, 25 });

    connect(CountMultiplier, &SpinEdit::changed, this,
        Guarded(this, &TempoPage::CountMultiplierChange));
    connect(
        Button3, &MouseDownButton::mouseDown, this, Guarded(this, &TempoPage::Button3MouseDown));
    connect(
        SpinEditTempo, &SpinEdit::changed, this, Guarded(this, &TempoPage::SpinEditTempoChange));
    connect(Tempogenbutton, &QPushButton::clicked, this,
        Guarded(this, &TempoPage::TempogenbuttonClick));
}

void TempoPage::LoadTempoPage(int multiplier, int tempo)
{
    // Each field's change handler runs when the stored number differs from the shown one.
    CountMultiplier->setValue(multiplier);
    SpinEditTempo->setValue(tempo);
}

void TempoPage::CountMultiplierChange()
{
    Countlabel->setText(CountCaptionText(CountLabelCaption(CountMultiplier->value())));
    PlaceWidened(Countlabel, kCountlabelPlace);
}

void TempoPage::Button3MouseDown()
{
    // The view lasts for this press, while TapCounter carries the last tick and total to the next.
    // The first press only counts and sets the tick; a second one 2000 ms later with multiplier 4
    // gives 4 * 60000 / 2000, shown as "120.00". Two presses on the same tick leave the shown
    // tempo alone.
    TapCounterPageView view(*this, m_ticks);
    TapCounterBeat(view, TapCounter);
}

void TempoPage::SpinEditTempoChange()
{
    // Forgets only the last tick. The total count and the shown tempo stay, and the next press
    // starts a new measurement instead of closing an interval that spans the change.
    TapCounterTempoChanged(TapCounter);
}

void TempoPage::TempogenbuttonClick()
{
    // No beep is passed, as a click makes no sound itself: it flips the caption and the timer
    // together, which keeps the text a true running flag.
    MetronomePageView view(*this);
    MetronomeStartClick(view);
}

void TempoPage::TGenTimerTimer()
{
    if (m_closed)
        return;
    // The beep is placed at the tick's due time, not at the moment the GUI thread runs it.
    MetronomePageView view(*this, [this] {
        // Calling an empty std::function throws, so a page built without a beep stays silent here
        // and still gets its next interval.
        if (m_messageBeep)
            m_messageBeep(TGenTimer->TickTimeNs());
    });
    // Beeps first, then sets the interval from the field, so a new tempo is picked up at a beat
    // without restarting the metronome. The division drops the fraction: 120 gives 500 ms, 130
    // gives 461 ms.
    MetronomeBeat(view);
}

TempoPage::~TempoPage() = default;

void TempoPage::ReadSettings(const ProfileValues& saved)
{
    namespace Key = SettingsKeys;
    // The fallbacks 1 and 60 equal the numbers the fields are created with, so loading them into a
    // new page runs no change handler.
    const int multiplier = saved.readInteger(Key::Tempo, Key::Multiplier, 1);
    const int tempo = saved.readInteger(Key::Tempo, Key::TempoKey, 60);
    LoadTempoPage(multiplier, tempo);
}

void TempoPage::WriteSettings(ProfileFile& settings) const
{
    namespace Key = SettingsKeys;
    // Written first, so a refusal here leaves the tempo unwritten as well.
    settings.writeInteger(Key::Tempo, Key::Multiplier, CountMultiplier->value());
    // The tempo the metronome keeps for the field as it reads, a number still being typed too;
    // value() holds only the last one the typing ended with.
    settings.writeInteger(Key::Tempo, Key::TempoKey, MetronomeTempo(SpinEditTempo->shownNumber()));
}

void TempoPage::Close()
{
    TGenTimer->setEnabled(false);
    // Nothing clears this flag again, so even if the timer were enabled later, its ticks would
    // return before beeping. The button's caption is not touched, and StatusText goes on reporting
    // the state it shows.
    m_closed = true;
}

QString TempoPage::StatusText() const
{
    // Running: the tempo the metronome keeps; stopped: the measured tempo as shown.
    return tr("Tempo: %1 beats per minute", "the window title; %1 is the tempo")
        .arg(Metronome == MetronomeCaption::Stop
                ? QString::number(MetronomeTempo(SpinEditTempo->shownNumber()))
                : Edit2->text());
}
