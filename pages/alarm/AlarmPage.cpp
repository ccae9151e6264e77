// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Alarm page: its controls, the handlers and the view the alarm rules work on.
#include "pages/alarm/AlarmPage.h"

#include "common/DateTimeText.h"
#include "pages/PageHost.h"
#include "pages/alarm/AlarmRules.h"
#include "pages/alarm/AlarmSaving.h"
#include "platform/Application.h"
#include "platform/DesktopNotifications.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/MessageBox.h"

#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QString kOkAction = QStringLiteral("ok");
const QString kSnoozeAction = QStringLiteral("snooze");
const QColor kSilver(192, 192, 192);

} // namespace

/// The Alarm page's controls as the alarm rules see them.
class AlarmPage::View final : public AlarmView
{
public:
    explicit View(AlarmPage& page) : m_page(page) { }

    int hour() const override { return m_page.TrackBarHours->value(); }
    int minute() const override { return m_page.TrackBarMinutes->value(); }

    void setTimeSilently(int hour, int minute) override
    {
        const QSignalBlocker hours(m_page.TrackBarHours);
        const QSignalBlocker minutes(m_page.TrackBarMinutes);
        m_page.TrackBarHours->setValue(hour);
        m_page.TrackBarMinutes->setValue(minute);
    }

    void showClock(const QString& hours, const QString& minutes, bool pm) override
    {
        m_page.PanelMinutes->setText(minutes);
        m_page.PanelHours->setText(hours);
        m_page.PanelAMPM->setText(AmPmText(pm));
    }

    bool everyDay() const override { return m_page.rbEvDay->isChecked(); }
    void setEveryDay(bool everyDay) override
    {
        (everyDay ? m_page.rbEvDay : m_page.rbSpecDate)->setChecked(true);
    }

    TDateTime alarmDate() const override
    {
        return EncodeDateTime(m_page.deAlarm->date(), QTime(0, 0));
    }
    void setAlarmDate(TDateTime date) override { m_page.deAlarm->setDate(DateOf(date)); }

    bool messagePlaceholder() const override
    {
        return m_page.eAlarmMessage->palette().color(QPalette::Text) == kSilver;
    }
    QString messageText() const override { return m_page.eAlarmMessage->text(); }

    void setMessage(bool placeholder, const QString& text) override
    {
        QPalette palette = m_page.eAlarmMessage->palette();
        palette.setColor(QPalette::Text, placeholder ? kSilver : QColor(Qt::black));
        m_page.eAlarmMessage->setPalette(palette);
        m_page.eAlarmMessage->setText(text);
        // The start of a long text shows, as in a field that was never scrolled.
        m_page.eAlarmMessage->setCursorPosition(0);
    }

    QString placeholderText() const override
    {
        return AlarmPage::tr("<Click here and type the alarm message>");
    }

    void refuseMessage() override
    {
        QWidget* window = m_page.TabSheet2->window();
        MessageBoxes::information(window, TApplication::Title(),
            AlarmPage::tr("You must type an alarm message."), window->pos() + QPoint(60, 118));
    }

    int selectedIndex() const override
    {
        const QModelIndexList rows = m_page.lbAlarms->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    bool snoozeEnabled() const override { return m_page.ButtonSnooze->isEnabled(); }
    void setSnoozeEnabled(bool enabled) override { m_page.ButtonSnooze->setEnabled(enabled); }
    bool composing() const override { return m_page.m_composing; }
    void setComposing(bool composing) override
    {
        m_page.m_composing = composing;
        m_page.ButtonAlarmSet->setText(AlarmSetCaption(composing));
    }

    void setRingingTime(const QString& text) override { m_page.PanelAlarm->setText(text); }
    void setRingingMessage(const QString& text) override
    {
        m_page.lAlarm->setText(text);
        m_page.lAlarm->resize(273, m_page.lAlarm->height());
    }
    void setRingingPanelVisible(bool visible) override { m_page.PanelAlarm->setVisible(visible); }
    void setComposingGroupVisible(bool visible) override
    {
        m_page.GroupBoxAlarmTime->setVisible(visible);
    }
    void setDeleteVisible(bool visible) override { m_page.BAlarmDelete->setVisible(visible); }

    void leaveCompactMode() override { m_page.m_host.LeaveCompactModeForAlert(); }
    void closeLapLog() override { m_page.m_host.CloseLapLog(); }
    void showAlarmPage() override { m_page.m_host.ShowPage(m_page.TabSheet2); }
    void bringForward() override
    {
        m_page.m_host.BringForward();
        // Many desktops refuse to raise a window: the alarm is also seen in a notification,
        // whose actions do what the two buttons do, and in the task bar.
        if (DesktopNotifications* notifications = m_page.m_host.Notifications()) {
            notifications->post(DesktopNotifications::Alert::Alarm, m_page.PanelAlarm->text(),
                m_page.lAlarm->text(),
                { kOkAction, AlarmSetCaption(false), kSnoozeAction, m_page.ButtonSnooze->text() });
        }
    }
    void soundAlarm() override { m_page.m_host.SoundAlarm(); }

private:
    AlarmPage& m_page;
};

QString AlarmPage::AlarmSetCaption(bool composing)
{
    return composing ? tr("Set Alarm") : tr("OK");
}

QString AlarmPage::AmPmText(bool pm)
{
    return pm ? tr("PM") : tr("AM");
}

namespace {

/// Runs a handler when a control (or the edit inside it) receives the input focus.
class FocusEnterFilter final : public QObject
{
public:
    FocusEnterFilter(QWidget* control, std::function<void()> entered)
        : QObject(control), m_entered(std::move(entered))
    {
        control->installEventFilter(this);
        for (QLineEdit* edit : control->findChildren<QLineEdit*>())
            edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_entered();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_entered;
};

/// List items of the fixed item height the list box was drawn with.
class FixedHeightDelegate final : public QStyledItemDelegate
{
public:
    FixedHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), m_height(height)
    { }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), m_height };
    }

private:
    int m_height;
};

QLabel* makePanel(QWidget* parent, const QString& caption, QRect geometry)
{
    auto* panel = new QLabel(caption, parent);
    panel->setGeometry(geometry);
    panel->setAlignment(Qt::AlignCenter);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

QSlider* makeTrackBar(QWidget* parent, QRect geometry, int maximum, const QString& name)
{
    auto* bar = new QSlider(Qt::Vertical, parent);
    bar->setGeometry(geometry);
    bar->setRange(0, maximum);
    bar->setPageStep(1);
    bar->setSingleStep(1);
    bar->setTickInterval(1);
    bar->setTickPosition(QSlider::NoTicks);
    // The smallest position at the top; Up and Page Up move the thumb up, towards it.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    bar->setAccessibleName(name);
    return bar;
}

} // namespace

AlarmPage::AlarmPage(QWidget* sheet, PageHost& host, const TickSource& ticks)
    : TabSheet2(sheet), m_host(host), m_ticks(ticks)
{
    QWidget* page = TabSheet2;
    GroupBoxAlarmTime = new QGroupBox(tr("Alarm set time"), page);
    GroupBoxAlarmTime->setGeometry(0, 0, 289, 129);
    QWidget* group = GroupBoxAlarmTime;
    TrackBarHours = makeTrackBar(group, { 8, 28, 25, 96 }, 23, tr("Alarm hour"));
    TrackBarMinutes = makeTrackBar(group, { 43, 28, 25, 96 }, 59, tr("Alarm minute"));
    PanelHours = makePanel(group, QStringLiteral("12"), { 12, 16, 13, 17 });
    Paneldots = makePanel(group, QStringLiteral(":"), { 24, 16, 9, 17 });
    PanelMinutes = makePanel(group, QStringLiteral("00"), { 32, 16, 13, 17 });
    PanelAMPM = makePanel(group, AmPmText(false), { 48, 16, 17, 17 });
    rbEvDay = new QRadioButton(tr("Every Day"), group);
    rbEvDay->setGeometry(80, 16, 73, 17);
    rbEvDay->setChecked(true);
    rbSpecDate = new QRadioButton(group);
    rbSpecDate->setGeometry(160, 16, 17, 17);
    rbSpecDate->setAccessibleName(tr("On the date"));
    deAlarm = new QDateEdit(group);
    deAlarm->setGeometry(176, 13, 105, 22);
    deAlarm->setCalendarPopup(true);
    deAlarm->setDisplayFormat(ShortDateFormat(QLocale::system()));
    deAlarm->setAccessibleName(tr("Alarm date"));
    // A date before 1900 would hold its time of day as a subtracted fraction, which the sum of
    // the date and the track bars' hours and minutes does not give.
    deAlarm->setMinimumDate(QDate(1900, 1, 1));
    eAlarmMessage = new QLineEdit(group);
    eAlarmMessage->setGeometry(80, 40, 201, 21);
    // Messages of any length are kept whole.
    eAlarmMessage->setMaxLength(std::numeric_limits<int>::max());
    eAlarmMessage->setAccessibleName(tr("Alarm message"));
    lbAlarms = new QListView(group);
    lbAlarms->setGeometry(80, 64, 201, 57);
    // Deleting the selected alarm leaves no alarm selected, rather than moving the selection
    // to a neighbour that a second "Delete Alarm" would delete. Connected before the list
    // view's own handling, which would select the neighbour.
    connect(Store.MessagesModel(), &QAbstractItemModel::rowsAboutToBeRemoved, lbAlarms,
        [this](const QModelIndex&, int first, int last) {
            View view(*this);
            const int selected = view.selectedIndex();
            if (selected >= first && selected <= last)
                lbAlarms->selectionModel()->clear();
        });
    lbAlarms->setModel(Store.MessagesModel());
    lbAlarms->setItemDelegate(new FixedHeightDelegate(lbAlarms, 13));
    lbAlarms->setUniformItemSizes(true);
    lbAlarms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbAlarms->setSelectionMode(QAbstractItemView::SingleSelection);
    lbAlarms->setTextElideMode(Qt::ElideRight);
    // A long message is elided: a horizontal scroll bar would take one of the four rows.
    lbAlarms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbAlarms->setAccessibleName(tr("Alarms"));

    PanelAlarm = new QLabel(page);
    PanelAlarm->setGeometry(0, 0, 289, 129);
    PanelAlarm->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelAlarm->setLineWidth(2);
    PanelAlarm->setAlignment(Qt::AlignCenter);
    PanelAlarm->setTextFormat(Qt::PlainText);
    PanelAlarm->setText(QStringLiteral("00:00 AM"));
    PanelAlarm->setFont(DisplayFont(19));
    QPalette red = PanelAlarm->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    PanelAlarm->setPalette(red);
    lAlarm = new QLabel(PanelAlarm);
    lAlarm->setGeometry(8, 88, 273, 15);
    lAlarm->setAlignment(Qt::AlignCenter);
    lAlarm->setTextFormat(Qt::PlainText);
    lAlarm->setFont(DisplayFont(12));
    QPalette black = lAlarm->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lAlarm->setPalette(black);
    PanelAlarm->hide();

    BAlarmDelete = MakeButton(page, tr("Delete Alarm"), { 0, 136, 89, 25 });
    ButtonAlarmSet = MakeButton(page, AlarmSetCaption(true), { 96, 136, 97, 25 });
    ButtonSnooze = MakeButton(page, tr("Snooze"), { 200, 136, 89, 25 });
    ButtonSnooze->setEnabled(false);

    View view(*this);
    ResetAlarmMessage(view);

    // A save that fails on the saver's thread is shown once no handler or alert runs, unless a
    // later save has made it moot by then.
    Store.SetSaveReport(
        this, [page = QPointer<AlarmPage>(this)](const AppError& error, std::uint64_t serial) {
            ShowWhenNoHandlerRuns(
                [page, text = ErrorText(error), serial]() -> std::optional<QString> {
                    if (!page || !page->Store.StillFailing(serial))
                        return std::nullopt;
                    return text;
                });
        });

    for (QSlider* bar : { TrackBarHours, TrackBarMinutes })
        connect(bar, &QSlider::valueChanged, this, Guarded(this, &AlarmPage::TrackBarHoursChange));
    new FocusEnterFilter(deAlarm, Guarded(this, &AlarmPage::deAlarmEnter));
    new FocusEnterFilter(eAlarmMessage, Guarded(this, &AlarmPage::eAlarmMessageEnter));
    // The list reports a selection that only moved with its alarm (an alarm set or snoozed
    // above it) as a change too; only another alarm selected, or none, is one.
    auto handled = std::make_shared<QPersistentModelIndex>();
    connect(lbAlarms->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, handled, click = Guarded(this, &AlarmPage::lbAlarmsClick)] {
            const QModelIndexList rows = lbAlarms->selectionModel()->selectedRows();
            const QModelIndex selected = rows.isEmpty() ? QModelIndex() : rows.first();
            if (selected == *handled)
                return;
            *handled = selected;
            click();
        });
    // The three buttons that change the alarms save them after every change.
    connect(BAlarmDelete, &QPushButton::clicked, this,
        [this] { RunAndSaveAlarms(Store, [this] { BAlarmDeleteClick(); }); });
    connect(ButtonAlarmSet, &QPushButton::clicked, this,
        [this] { RunAndSaveAlarms(Store, [this] { ButtonAlarmSetClick(ButtonAlarmSet); }); });
    connect(ButtonSnooze, &QPushButton::clicked, this,
        [this] { RunAndSaveAlarms(Store, [this] { ButtonAlarmSetClick(ButtonSnooze); }); });
}

void AlarmPage::ShowAlarmDateToday()
{
    deAlarm->setDate(DateOf(std::trunc(m_ticks.now())));
}

void AlarmPage::ShowAlarmSetTime()
{
    View view(*this);
    ShowAlarmPanels(view);
}

void AlarmPage::TrackBarHoursChange()
{
    ShowAlarmSetTime();
}

void AlarmPage::deAlarmEnter()
{
    View view(*this);
    AlarmDateEntered(view);
}

void AlarmPage::eAlarmMessageEnter()
{
    View view(*this);
    AlarmMessageEntered(view);
}

void AlarmPage::lbAlarmsClick()
{
    View view(*this);
    AlarmListClicked(view, Store);
}

void AlarmPage::BAlarmDeleteClick()
{
    View view(*this);
    AlarmDeleteClicked(view, Store);
}

void AlarmPage::ButtonAlarmSetClick(QObject* sender)
{
    View view(*this);
    // An acknowledgement, by a button or by the notification: the notification goes.
    if (!view.composing()) {
        if (DesktopNotifications* notifications = m_host.Notifications())
            notifications->withdraw(DesktopNotifications::Alert::Alarm);
    }
    AlarmSetClicked(view, Store, m_ticks, sender == ButtonSnooze);
}

void AlarmPage::AlarmNotificationAction(const QString& key)
{
    QPushButton* button = key == kOkAction ? ButtonAlarmSet
        : key == kSnoozeAction             ? ButtonSnooze
                                           : nullptr;
    // Only a ringing alarm is acknowledged; its notification is withdrawn when it stops ringing.
    if (!button || !ButtonSnooze->isEnabled())
        return;
    RunAndSaveAlarms(Store, [this, button] { ButtonAlarmSetClick(button); });
}

void AlarmPage::AlarmCheck()
{
    if (m_closed)
        return; // the alarms are saved for the last time
    View view(*this);
    m_host.RunAlert([&] { AlarmTick(view, Store, m_ticks); });
}

AlarmPage::~AlarmPage() = default;

void AlarmPage::LoadAlarms()
{
    Store.CreateLists();
    ShowAlarmDateToday();
    RunHandler([this] { Store.LoadAlarmFiles(); });
}

void AlarmPage::FindFirstAlarm()
{
    if (Store.MessageCount() > 0)
        Store.FindNextAlarm();
}

bool AlarmPage::MayClose() const
{
    // A run that could not read its alarm files cannot save the alarms set in it: the user
    // decides whether to close all the same.
    return !Store.UnsavedChanges()
        || MessageBoxes::question(TabSheet2->window(), TApplication::Title(),
            tr("%1 Close anyway?", "%1 says why the alarms cannot be saved")
                .arg(ErrorText(Store.SaveRefusalError())));
}

void AlarmPage::Close()
{
    m_closed = true;
}

QString AlarmPage::StatusText() const
{
    return tr("Alarm", "the window title");
}
