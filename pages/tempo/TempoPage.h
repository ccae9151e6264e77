// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/tempo/TempoRules.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class MouseDownButton;
class ProfileFile;
class ProfileValues;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SpinEdit;
class TThreadedTimer;
class TickSource;
class TimerClock;

/// The Tempo page: the tap-tempo counter and the metronome, their controls under the names of the
/// form, the metronome's threaded timer, the counter's state and the handlers, on the sheet the
/// main window gives it. The rules are in TempoRules. GUI thread only.
class TempoPage : public QObject
{
    Q_OBJECT

public:
    /// The system's default beep, sounded at a steady-clock moment in nanoseconds (a threaded
    /// timer's TickTimeNs); a moment already past sounds at once.
    using Beep = std::function<void(std::int64_t steadyNs)>;

    TempoPage(QWidget* sheet, const TickSource& ticks, TimerClock& timerClock, Beep beep);
    ~TempoPage() override;

    /// Loads the tap counter's multiplier, then the metronome's tempo, running their change
    /// handlers: the count label rule, and a new tap measurement when the tempo changes.
    void LoadTempoPage(int multiplier, int tempo);
    /// Loads them from the settings ([Tempo]).
    void ReadSettings(const ProfileValues& saved);
    /// Stores them; a refused write ends the writing at that key.
    void WriteSettings(ProfileFile& settings) const;
    /// The window's last save has run: the metronome stops, and a beat handed over before it
    /// sounds no more.
    void Close();

    /// The page's part of the window title.
    QString StatusText() const;

    // Handlers
    void CountMultiplierChange();
    void Button3MouseDown();
    void SpinEditTempoChange();
    void TempogenbuttonClick();
    void TGenTimerTimer();

    QWidget* const TabSheet5;
    // Tempo Counter
    QGroupBox* GroupBoxBeat = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label10 = nullptr;
    SpinEdit* CountMultiplier = nullptr;
    QLabel* Countlabel = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* Countbox = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label14 = nullptr;
    MouseDownButton* Button3 = nullptr;

    // Tempo Generator
    QGroupBox* GroupBoxTG = nullptr;
    QLabel* Tempodes = nullptr;
    SpinEdit* SpinEditTempo = nullptr;
    QLabel* Label15 = nullptr;
    QPushButton* Tempogenbutton = nullptr;
    /// The metronome's beat.
    TThreadedTimer* TGenTimer = nullptr;

    /// BeatTick, LastBeatTick and the total count of the tap counter.
    TapCounterState TapCounter;
    /// Whether the metronome runs (Stop) or not (Start): its button's caption shows it, and the
    /// handlers and the title ask it.
    MetronomeCaption Metronome = MetronomeCaption::Start;

    /// The metronome button's caption, in the user's language.
    static QString MetronomeCaptionText(MetronomeCaption caption);
    /// The caption beside the multiplier, in the user's language.
    static QString CountCaptionText(CountCaption caption);

private:
    const TickSource& m_ticks;
    Beep m_messageBeep;
    bool m_closed = false;
};
