// The Alarm page: its controls, the handlers and the view the alarm rules work on.
#include "app/vezizovazi.h"
#include "common/Captions.h"
#include "common/DateTimeText.h"
#include "pages/alarm/AlarmRules.h"
#include "pages/alarm/AlarmSaving.h"
#include "platform/Application.h"
#include "platform/DesktopNotifications.h"
#include "platform/ErrorBoundary.h"
#include "platform/Layout.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QString kSetAlarm = QStringLiteral("Set Alarm");
const QString kOkAction = QStringLiteral("ok");
const QString kSnoozeAction = QStringLiteral("snooze");
const QColor kSilver(192, 192, 192);

/// The Alarm page's controls as the alarm rules see them.
class AlarmPageView final : public AlarmView
{
public:
    explicit AlarmPageView(TForm1& form) : m_form(form) { }

    int hour() const override { return m_form.TrackBarHours->value(); }
    int minute() const override { return m_form.TrackBarMinutes->value(); }

    void setTimeSilently(int hour, int minute) override
    {
        const QSignalBlocker hours(m_form.TrackBarHours);
        const QSignalBlocker minutes(m_form.TrackBarMinutes);
        m_form.TrackBarHours->setValue(hour);
        m_form.TrackBarMinutes->setValue(minute);
    }

    void showClock(const QString& hours, const QString& minutes, const QString& amPm) override
    {
        m_form.PanelMinutes->setText(minutes);
        m_form.PanelHours->setText(hours);
        m_form.PanelAMPM->setText(amPm);
    }

    bool everyDay() const override { return m_form.rbEvDay->isChecked(); }
    void setEveryDay(bool everyDay) override
    {
        (everyDay ? m_form.rbEvDay : m_form.rbSpecDate)->setChecked(true);
    }

    TDateTime alarmDate() const override
    {
        return EncodeDateTime(m_form.deAlarm->date(), QTime(0, 0));
    }
    void setAlarmDate(TDateTime date) override { m_form.deAlarm->setDate(DateOf(date)); }

    bool messagePlaceholder() const override
    {
        return m_form.eAlarmMessage->palette().color(QPalette::Text) == kSilver;
    }
    QString messageText() const override { return m_form.eAlarmMessage->text(); }

    void setMessage(bool placeholder, const QString& text) override
    {
        QPalette palette = m_form.eAlarmMessage->palette();
        palette.setColor(QPalette::Text, placeholder ? kSilver : QColor(Qt::black));
        m_form.eAlarmMessage->setPalette(palette);
        m_form.eAlarmMessage->setText(text);
        // The start of a long text shows, as in a field that was never scrolled.
        m_form.eAlarmMessage->setCursorPosition(0);
    }

    void refuseMessage() override
    {
        MessageBoxes::information(&m_form, TApplication::Title(),
            QStringLiteral("You must type an alarm message."), m_form.pos() + QPoint(60, 118));
    }

    int selectedIndex() const override
    {
        const QModelIndexList rows = m_form.lbAlarms->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    bool snoozeEnabled() const override { return m_form.ButtonSnooze->isEnabled(); }
    void setSnoozeEnabled(bool enabled) override { m_form.ButtonSnooze->setEnabled(enabled); }
    bool composing() const override { return m_form.ButtonAlarmSet->text() == kSetAlarm; }
    void setComposing(bool composing) override
    {
        m_form.ButtonAlarmSet->setText(composing ? kSetAlarm : Captions::OK);
    }

    void setRingingTime(const QString& text) override { m_form.PanelAlarm->setText(text); }
    void setRingingMessage(const QString& text) override
    {
        m_form.lAlarm->setText(text);
        m_form.lAlarm->resize(273, m_form.lAlarm->height());
    }
    void setRingingPanelVisible(bool visible) override { m_form.PanelAlarm->setVisible(visible); }
    void setComposingGroupVisible(bool visible) override
    {
        m_form.GroupBoxAlarmTime->setVisible(visible);
    }
    void setDeleteVisible(bool visible) override { m_form.BAlarmDelete->setVisible(visible); }

    void leaveCompactMode() override { m_form.LeaveCompactModeForAlert(); }
    void closeLapLog() override
    {
        if (m_form.LapLogVisible())
            m_form.CloseLapLog();
    }
    void showAlarmPage() override { m_form.PageControl1->setCurrentWidget(m_form.TabSheet2); }
    void bringForward() override
    {
        TApplication::Restore(&m_form);
        SetForegroundWindow(&m_form);
        // Many desktops refuse to raise a window: the alarm is also seen in a notification,
        // whose actions do what the two buttons do, and in the task bar.
        if (m_form.Notifications) {
            m_form.Notifications->post(DesktopNotifications::Alert::Alarm,
                m_form.PanelAlarm->text(), m_form.lAlarm->text(),
                { kOkAction, Captions::OK, kSnoozeAction, m_form.ButtonSnooze->text() });
        }
        QApplication::alert(&m_form);
    }
    void soundAlarm() override { SoundAlarm(); }

private:
    TForm1& m_form;
};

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

void TForm1::CreateAlarmPage()
{
    QWidget* page = TabSheet2;
    GroupBoxAlarmTime = new QGroupBox(QStringLiteral("Alarm set time"), page);
    GroupBoxAlarmTime->setGeometry(0, 0, 289, 129);
    QWidget* group = GroupBoxAlarmTime;
    TrackBarHours = makeTrackBar(group, { 8, 28, 25, 96 }, 23, QStringLiteral("Alarm hour"));
    TrackBarMinutes = makeTrackBar(group, { 43, 28, 25, 96 }, 59, QStringLiteral("Alarm minute"));
    PanelHours = makePanel(group, QStringLiteral("12"), { 12, 16, 13, 17 });
    Paneldots = makePanel(group, QStringLiteral(":"), { 24, 16, 9, 17 });
    PanelMinutes = makePanel(group, QStringLiteral("00"), { 32, 16, 13, 17 });
    PanelAMPM = makePanel(group, QStringLiteral("AM"), { 48, 16, 17, 17 });
    rbEvDay = new QRadioButton(QStringLiteral("Every Day"), group);
    rbEvDay->setGeometry(80, 16, 73, 17);
    rbEvDay->setChecked(true);
    rbSpecDate = new QRadioButton(group);
    rbSpecDate->setGeometry(160, 16, 17, 17);
    rbSpecDate->setAccessibleName(QStringLiteral("On the date"));
    deAlarm = new QDateEdit(group);
    deAlarm->setGeometry(176, 13, 105, 22);
    deAlarm->setCalendarPopup(true);
    deAlarm->setDisplayFormat(ShortDateFormat(QLocale::system()));
    deAlarm->setAccessibleName(QStringLiteral("Alarm date"));
    // A date before 1900 would hold its time of day as a subtracted fraction, which the sum of
    // the date and the track bars' hours and minutes does not give.
    deAlarm->setMinimumDate(QDate(1900, 1, 1));
    eAlarmMessage = new QLineEdit(group);
    eAlarmMessage->setGeometry(80, 40, 201, 21);
    // Messages of any length are kept whole.
    eAlarmMessage->setMaxLength(std::numeric_limits<int>::max());
    eAlarmMessage->setAccessibleName(QStringLiteral("Alarm message"));
    lbAlarms = new QListView(group);
    lbAlarms->setGeometry(80, 64, 201, 57);
    // Deleting the selected alarm leaves no alarm selected, rather than moving the selection
    // to a neighbour that a second "Delete Alarm" would delete. Connected before the list
    // view's own handling, which would select the neighbour.
    connect(&AlarmMessages, &QAbstractItemModel::rowsAboutToBeRemoved, lbAlarms,
        [this](const QModelIndex&, int first, int last) {
            AlarmPageView view(*this);
            const int selected = view.selectedIndex();
            if (selected >= first && selected <= last)
                lbAlarms->selectionModel()->clear();
        });
    lbAlarms->setModel(&AlarmMessages);
    lbAlarms->setItemDelegate(new FixedHeightDelegate(lbAlarms, 13));
    lbAlarms->setUniformItemSizes(true);
    lbAlarms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbAlarms->setSelectionMode(QAbstractItemView::SingleSelection);
    lbAlarms->setTextElideMode(Qt::ElideRight);
    // A long message is elided: a horizontal scroll bar would take one of the four rows.
    lbAlarms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbAlarms->setAccessibleName(QStringLiteral("Alarms"));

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

    BAlarmDelete = MakeButton(page, QStringLiteral("Delete Alarm"), { 0, 136, 89, 25 });
    ButtonAlarmSet = MakeButton(page, kSetAlarm, { 96, 136, 97, 25 });
    ButtonSnooze = MakeButton(page, QStringLiteral("Snooze"), { 200, 136, 89, 25 });
    ButtonSnooze->setEnabled(false);

    AlarmPageView view(*this);
    ResetAlarmMessage(view);

    for (QSlider* bar : { TrackBarHours, TrackBarMinutes })
        connect(bar, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBarHoursChange));
    new FocusEnterFilter(deAlarm, Guarded(this, &TForm1::deAlarmEnter));
    new FocusEnterFilter(eAlarmMessage, Guarded(this, &TForm1::eAlarmMessageEnter));
    // The list reports a selection that only moved with its alarm (an alarm set or snoozed
    // above it) as a change too; only another alarm selected, or none, is one.
    auto handled = std::make_shared<QPersistentModelIndex>();
    connect(lbAlarms->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, handled, click = Guarded(this, &TForm1::lbAlarmsClick)] {
            const QModelIndexList rows = lbAlarms->selectionModel()->selectedRows();
            const QModelIndex selected = rows.isEmpty() ? QModelIndex() : rows.first();
            if (selected == *handled)
                return;
            *handled = selected;
            click();
        });
    // The three buttons that change the alarms save them after every change.
    connect(BAlarmDelete, &QPushButton::clicked, this,
        [this] { RunAndSaveAlarms(*this, [this] { BAlarmDeleteClick(); }); });
    connect(ButtonAlarmSet, &QPushButton::clicked, this,
        [this] { RunAndSaveAlarms(*this, [this] { ButtonAlarmSetClick(ButtonAlarmSet); }); });
    connect(ButtonSnooze, &QPushButton::clicked, this,
        [this] { RunAndSaveAlarms(*this, [this] { ButtonAlarmSetClick(ButtonSnooze); }); });
}

void TForm1::ShowAlarmDateToday()
{
    deAlarm->setDate(DateOf(std::trunc(m_ticks.now())));
}

void TForm1::ShowAlarmSetTime()
{
    AlarmPageView view(*this);
    ::ShowAlarmSetTime(view);
}

void TForm1::TrackBarHoursChange()
{
    ShowAlarmSetTime();
}

void TForm1::deAlarmEnter()
{
    AlarmPageView view(*this);
    AlarmDateEntered(view);
}

void TForm1::eAlarmMessageEnter()
{
    AlarmPageView view(*this);
    AlarmMessageEntered(view);
}

void TForm1::lbAlarmsClick()
{
    AlarmPageView view(*this);
    AlarmListClicked(view, *this);
}

void TForm1::BAlarmDeleteClick()
{
    AlarmPageView view(*this);
    AlarmDeleteClicked(view, *this);
}

void TForm1::ButtonAlarmSetClick(QObject* sender)
{
    AlarmPageView view(*this);
    // An acknowledgement, by a button or by the notification: the notification goes.
    if (!view.composing() && Notifications)
        Notifications->withdraw(DesktopNotifications::Alert::Alarm);
    AlarmSetClicked(view, *this, m_ticks, sender == ButtonSnooze);
}

void TForm1::AlarmNotificationAction(const QString& key)
{
    QPushButton* button = key == kOkAction ? ButtonAlarmSet
        : key == kSnoozeAction             ? ButtonSnooze
                                           : nullptr;
    // Only a ringing alarm is acknowledged; its notification is withdrawn when it stops ringing.
    if (!button || !ButtonSnooze->isEnabled())
        return;
    RunAndSaveAlarms(*this, [this, button] { ButtonAlarmSetClick(button); });
}

void TForm1::AlarmCheck()
{
    if (!m_pagesBuilt || m_closed)
        return; // the alarms are not loaded yet, or saved for the last time
    AlarmPageView view(*this);
    RunAlert([&] { ::AlarmCheck(view, *this, m_ticks); });
}
