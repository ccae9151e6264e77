// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/FormEnvironment.h"
#include "pages/PageHost.h"

#include <QStringView>
#include <QWidget>
#include <memory>
#include <optional>

class AboutPage;
class AlarmPage;
class PageControl;
class ProfileFile;
class QTimer;
class StopwatchPage;
class TPCSpeaker;
class TempoPage;
class TimerPage;

/// The main window: the five pages on their tabs, the title ticker, the speaker, the settings
/// file, and the window's side of compact mode and of the alerts. GUI thread only.
class TForm1 : public QWidget, public PageHost
{
    Q_OBJECT

public:
    explicit TForm1(const FormEnvironment& environment, QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormClose();
    /// With FormEnvironment::hiddenPagesAfterShow: builds the hidden pages and runs FormCreate.
    /// Does nothing once done, or after the window has closed.
    void FinishCreation();
    /// FormCreate has run: the settings have been read, and a close saves them.
    bool Created() const { return m_created; }
    /// FormClose has saved: the stores are gone, and every timer is stopped.
    bool Closed() const { return m_closed; }
    void TimerTitleTimer();
    /// The status text of the page in front, as the title shows it.
    QString StatusText() const;

    /// The pages; the four hidden at start are null until built.
    TimerPage* timerPage() const { return m_timerPage.get(); }
    AlarmPage* alarmPage() const { return m_alarmPage.get(); }
    StopwatchPage* stopwatchPage() const { return m_stopwatchPage.get(); }
    TempoPage* tempoPage() const { return m_tempoPage.get(); }
    AboutPage* aboutPage() const { return m_aboutPage.get(); }

    void setNotifications(DesktopNotifications* notifications) { m_notifications = notifications; }

    // The window's side of the pages (PageHost)
    void EnterCompactMode() override;
    void RestoreNormalSize() override;
    void LeaveCompactModeForAlert() override;
    void CloseLapLog() override;
    void ShowPage(QWidget* sheet) override;
    void BringForward() override;
    void SoundAlarm() override;
    DesktopNotifications* Notifications() const override { return m_notifications; }
    void RunAlert(const std::function<void()>& steps) override;

    PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QTimer* TimerTitle = nullptr;
    TPCSpeaker* Speaker = nullptr;
    /// The settings file, from FormCreate to FormClose.
    std::unique_ptr<ProfileFile> Settings;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The Timer, Alarm, Stopwatch and Tempo pages, in that order.
    void CreateHiddenPages();
    /// The window and its tabs at the full window's size or the strip's.
    void Resize(bool compact);
    /// Lays the window out as the strip or as the full window, the Stopwatch page in front.
    void LayOut(bool compact);
    /// Places the window's outer frame at the stored position, its top read before its left.
    void ReadWindowPosition(QStringView topKey, QStringView leftKey);
    /// Stores the position of the window's outer frame, its top written before its left.
    void WriteWindowPosition(QStringView topKey, QStringView leftKey);

    const FormEnvironment m_environment;
    DesktopNotifications* m_notifications = nullptr;
    std::unique_ptr<TimerPage> m_timerPage;
    std::unique_ptr<AlarmPage> m_alarmPage;
    std::unique_ptr<StopwatchPage> m_stopwatchPage;
    std::unique_ptr<TempoPage> m_tempoPage;
    std::unique_ptr<AboutPage> m_aboutPage;
    /// The error the running alert reports after its steps; null while no alert runs.
    std::optional<QString>* m_alertError = nullptr;
    bool m_created = false;
    /// The last save has run (FormClose): no tick, alarm check or beat runs any more.
    bool m_closed = false;
    /// A close came while closeEvent() ran; it is handled once that has kept the window open.
    bool m_closeAgain = false;
};
