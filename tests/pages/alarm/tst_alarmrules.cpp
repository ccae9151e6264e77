// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/DateTimeText.h"
#include "pages/alarm/AlarmRules.h"
#include "pages/alarm/AlarmStore.h"
#include "tests/pages/alarm/AlarmTestSupport.h"
#include "tests/support/FakeTickSource.h"

#include <QTest>
#include <functional>
#include <optional>

/// An alarm time, or none pending.
using Due = std::optional<TDateTime>;
// Registers the optional type with Qt's meta-type system, so that the test tables can hold a
// column of it. The macro has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(Due)

namespace {
/// A due time as the tests compare it: its value to the last digit, or "none".
QString dueText(const Due& due)
{
    // Seventeen significant digits tell any two different doubles apart, so comparing the texts is
    // as strict as comparing the values, and a failed comparison prints something readable. An
    // empty optional must not be dereferenced, hence the separate word for it.
    return due ? QString::number(*due, 'g', 17) : QStringLiteral("none");
}
} // namespace

namespace {

// Fixes the month to December 2026, so a test names just the day and time. The tests' "today" is
// mostly the 21st, which makes the 18th to 20th overdue and the 22nd onwards still to come.
TDateTime at(int day, int hour, int minute, int second = 0)
{
    return EncodeDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

/// A date-time long before the value's zero of 30 December 1899.
TDateTime before1899(int year, int month, int day, int hour, int minute)
{
    // The whole part of such a value counts days back from zero and the time of day is subtracted
    // from it: 29 December 1899 at 18:00 is -1 - 0.75 = -1.75. Numeric order and time order
    // therefore disagree within a day.
    return EncodeDateTime(QDate(year, month, day), QTime(hour, minute));
}

/// The page's controls reduced to their values; records what the rules show and do.
class FakeView final : public AlarmView
{
public:
    int hours = 0;
    int minutes = 0;
    // Hour, minute and AM/PM as last shown. The list is kept apart from hours and minutes, so a
    // test can tell whether the panels were refreshed along with the controls.
    QStringList clock { QStringLiteral("12"), QStringLiteral("00"), QStringLiteral("AM") };
    bool daily = true;
    TDateTime date = 0;
    // True while the message field shows its prompt and not typed text. The flag decides whether
    // the text counts as a message, so the two are set together through setMessage.
    bool placeholder = true;
    QString text = QStringLiteral("<Click here and type the alarm message>");
    int refusals = 0;
    // An index into the store's lists; -1 stands for no selection.
    int selected = -1;
    // Doubles as the ringing flag: a tick that finds it set does not fire another alarm.
    bool snooze = false;
    // True while the main button sets a new alarm, false while it acknowledges a ringing one. A
    // press takes its branch from this value.
    bool composingCaption = true;
    QString ringingTime;
    QString ringingMessage;
    bool panelVisible = false;
    bool groupVisible = true;
    bool deleteVisible = true;
    // The counters from here on record how often a step ran, so a test can catch a step repeated
    // by a nested tick, which a plain flag would hide.
    int leftCompact = 0;
    int lapLogsClosed = 0;
    bool alarmPageInFront = false;
    int broughtForward = 0;
    int sirens = 0;
    /// Runs inside the siren, as handlers run while it plays.
    std::function<void()> duringSiren;

    int hour() const override { return hours; }
    int minute() const override { return minutes; }
    // Out-of-range values are clamped one by one, without carrying into each other. Hour 24 with
    // minute 0 becomes 23:00, a result that the list click test relies on.
    void setTimeSilently(int hour, int minute) override
    {
        hours = std::clamp(hour, 0, 23);
        minutes = std::clamp(minute, 0, 59);
    }
    void showClock(const QString& h, const QString& m, bool pm) override
    {
        clock = { h, m, pm ? QStringLiteral("PM") : QStringLiteral("AM") };
    }
    bool everyDay() const override { return daily; }
    void setEveryDay(bool value) override { daily = value; }
    TDateTime alarmDate() const override { return date; }
    void setAlarmDate(TDateTime value) override { date = value; }
    bool messagePlaceholder() const override { return placeholder; }
    QString messageText() const override { return text; }
    void setMessage(bool isPlaceholder, const QString& value) override
    {
        placeholder = isPlaceholder;
        text = value;
    }
    QString placeholderText() const override
    {
        return QStringLiteral("<Click here and type the alarm message>");
    }
    void refuseMessage() override { ++refusals; }
    int selectedIndex() const override { return selected; }
    bool snoozeEnabled() const override { return snooze; }
    void setSnoozeEnabled(bool value) override { snooze = value; }
    bool composing() const override { return composingCaption; }
    void setComposing(bool value) override { composingCaption = value; }
    void setRingingTime(const QString& value) override { ringingTime = value; }
    void setRingingMessage(const QString& value) override { ringingMessage = value; }
    void setRingingPanelVisible(bool value) override { panelVisible = value; }
    void setComposingGroupVisible(bool value) override { groupVisible = value; }
    void setDeleteVisible(bool value) override { deleteVisible = value; }
    void leaveCompactMode() override { ++leftCompact; }
    void closeLapLog() override { ++lapLogsClosed; }
    void showAlarmPage() override { alarmPageInFront = true; }
    void bringForward() override { ++broughtForward; }
    void soundAlarm() override
    {
        ++sirens;
        // The handler is moved out of the member before it is called. A second siren sounded from
        // inside it then finds the member empty and does not start the handler again, which would
        // otherwise recurse.
        if (duringSiren)
            std::exchange(duringSiren, nullptr)();
    }
};

/// The store, the page and the clock as the handlers use them.
struct Alarms
{
    AlarmStore store;
    FakeView view;
    // Starts at 06:00 on the 21st and moves just when a test sets it, so no result depends on the
    // real time.
    FakeTickSource clock { 0, at(21, 6, 0) };

    // Adds at the bottom of the lists. Tests that go on to tick call FindNextAlarm after the last
    // addition, so that the earliest entry is the pending one.
    void add(const QString& message, TDateTime time, const QString& kind)
    {
        store.Append(message, time, kind);
    }
    // The store keeps times as text, so expected times go through the store's own codec and match
    // whatever format it writes.
    QString text(TDateTime time) const { return store.Codec().toText(time); }
    void tickAt(TDateTime now)
    {
        clock.setNow(now);
        AlarmTick(view, store, clock);
    }
    // One handler serves both buttons and the flag says which was pressed. What the press does
    // also depends on the view: it sets an alarm while composing and acknowledges one while
    // ringing.
    void press(bool snooze, TDateTime now)
    {
        clock.setNow(now);
        AlarmSetClicked(view, store, clock, snooze);
    }
    QStringList messages() const { return store.AlarmMessages(); }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot with the suffix _data fills the
// table for the slot of the same name, which then runs once per row. Each test builds its own
// fixture, so no state passes from one test or row to the next.
class TestAlarmRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clockPanels_data();
    void clockPanels();
    void findNextAlarm_data();
    void findNextAlarm();
    void firesOnlyStrictlyAfterTheDueMoment_data();
    void firesOnlyStrictlyAfterTheDueMoment();
    void firingShowsTheAlarmAndRingsOnce();
    void equalTimesFireTopFirst();
    void dailyAdvance_data();
    void dailyAdvance();
    void snoozeAndSnoozeOfASnooze();
    void snoozingADailyAlarmAlsoMovesItOn();
    void missedAlarmsRingOneByOneEarliestFirst();
    void acknowledgingTheOnlyOneDateAlarm();
    void acknowledgementInsideTheSirenLetsTheNextAlarmFire();
    void listsOfDifferentLengths();
    void setAlarm_data();
    void setAlarm();
    void refusedMessages_data();
    void refusedMessages();
    void dailyAlarmSetInThePastIsDueAtOnce();
    void listClickLoadsTheAlarm_data();
    void listClickLoadsTheAlarm();
    void listClickWithAnEntryThatIsNotATime();
    void deleteAlarm();
    void enteringTheFields();
};

void TestAlarmRules::clockPanels_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("shown");
    // Hours 0 and 12 both show as 12 and differ just in AM or PM. Minutes are padded to two
    // digits, hours are not: 13:05 gives "1" and "05".
    QTest::newRow("midnight") << 0 << 0 << QStringLiteral("12 : 00 AM");
    QTest::newRow("11:07") << 11 << 7 << QStringLiteral("11 : 07 AM");
    QTest::newRow("noon") << 12 << 0 << QStringLiteral("12 : 00 PM");
    QTest::newRow("13:05") << 13 << 5 << QStringLiteral("1 : 05 PM");
    QTest::newRow("23:59") << 23 << 59 << QStringLiteral("11 : 59 PM");
}

void TestAlarmRules::clockPanels()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, shown);
    const ClockPanels panels = AlarmClockPanels(hour, minute);
    QCOMPARE(panels.hours + QStringLiteral(" : ") + panels.minutes
            + (panels.pm ? QStringLiteral(" PM") : QStringLiteral(" AM")),
        shown);
}

void TestAlarmRules::findNextAlarm_data()
{
    QTest::addColumn<QList<TDateTime>>("times");
    QTest::addColumn<int>("index");
    QTest::addColumn<Due>("time");
    // Empty lists give index 0 and no time. The index alone can't tell this from an alarm at the
    // top, so callers have to look at the time.
    QTest::newRow("none") << QList<TDateTime> {} << 0 << Due();
    QTest::newRow("one, long past") << QList<TDateTime> { at(1, 8, 0) } << 0 << Due(at(1, 8, 0));
    QTest::newRow("earliest in the middle")
        << QList<TDateTime> { at(22, 8, 0), at(21, 9, 0), at(23, 7, 0) } << 1 << Due(at(21, 9, 0));
    QTest::newRow("equal times: the one nearer the top")
        << QList<TDateTime> { at(22, 8, 0), at(21, 9, 0), at(21, 9, 0) } << 1 << Due(at(21, 9, 0));
    QTest::newRow("one second apart")
        << QList<TDateTime> { at(21, 9, 0, 1), at(21, 9, 0) } << 1 << Due(at(21, 9, 0));
    // Before 1899 a later time of day is a smaller value: 06:00 is -1.25, midnight -1.0.
    QTest::newRow("29 Dec 1899: midnight before 06:00")
        << QList<TDateTime> { before1899(1899, 12, 29, 6, 0), before1899(1899, 12, 29, 0, 0) } << 1
        << Due(-1.0);
    // Zero is a valid due time, which is why "none pending" is an empty optional and not a special
    // number.
    QTest::newRow("30 Dec 1899 00:00, the value 0, is a time")
        << QList<TDateTime> { at(21, 9, 0), 0.0 } << 1 << Due(0.0);
    QTest::newRow("year 1 before today") << QList<TDateTime> { at(21, 9, 0),
        before1899(1, 1, 1, 7, 30) } << 1 << Due(before1899(1, 1, 1, 7, 30));
}

void TestAlarmRules::findNextAlarm()
{
    QFETCH(QList<TDateTime>, times);
    QFETCH(int, index);
    QFETCH(Due, time);
    Alarms alarms;
    for (const TDateTime t : times)
        alarms.add(QStringLiteral("m"), t, AlarmStore::OneDateKind);
    // Stale values that no row expects. The row without alarms passes just if the search resets
    // both the index and the time.
    alarms.store.NextAlarmIndex = 7;
    alarms.store.NextAlarmTime = 1;
    alarms.store.FindNextAlarm();
    QCOMPARE(alarms.store.NextAlarmIndex, index);
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(time));

    // An entry that is not date-time text ends the search; the last result stands.
    const AlarmStore& store = alarms.store;
    // Lengthens the times list alone, with the unreadable entry at the bottom, below the valid
    // times of the row.
    alarms.store.SetLists(store.AlarmMessages(),
        store.AlarmTimes() + QStringList { QStringLiteral("soon") }, store.AlarmKinds());
    QCOMPARE(errorOf([&] { alarms.store.FindNextAlarm(); }),
        QStringLiteral("'soon' is not a valid date and time"));
    QCOMPARE(alarms.store.NextAlarmIndex, index);
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(time));
}

void TestAlarmRules::firesOnlyStrictlyAfterTheDueMoment_data()
{
    QTest::addColumn<Due>("due");
    QTest::addColumn<TDateTime>("now");
    QTest::addColumn<bool>("fires");
    const TDateTime due = at(21, 7, 30);
    // A whole day is 1.0, so a millisecond is 1/86400000 of it. Near 46377, the value for 21
    // December 2026, doubles are about 7e-12 apart, so a step of 1.2e-8 is not lost in rounding.
    const TDateTime ms = 1.0 / 86400000;
    QTest::newRow("a second before") << Due(due) << at(21, 7, 29, 59) << false;
    // The comparison is strict: an alarm due at 07:30:00 stays quiet on a tick at exactly that
    // moment and rings on the next later one.
    QTest::newRow("at the due second") << Due(due) << due << false;
    QTest::newRow("a millisecond after") << Due(due) << due + ms << true;
    QTest::newRow("the tick after") << Due(due) << at(21, 7, 30, 1) << true;
    QTest::newRow("days late") << Due(due) << at(24, 8, 0) << true;
    QTest::newRow("no alarm pending") << Due() << at(24, 8, 0) << false;
    // Zero and the negative values below are ordinary overdue times. A test such as "greater than
    // zero" for a pending alarm would break these rows.
    QTest::newRow("30 Dec 1899 00:00") << Due(0.0) << at(24, 8, 0) << true;
    QTest::newRow("29 Dec 1899 18:00") << Due(before1899(1899, 12, 29, 18, 0)) << due << true;
    QTest::newRow("1 Jan 1752") << Due(before1899(1752, 1, 1, 7, 30)) << due << true;
}

void TestAlarmRules::firesOnlyStrictlyAfterTheDueMoment()
{
    QFETCH(Due, due);
    QFETCH(TDateTime, now);
    QFETCH(bool, fires);
    Alarms alarms;
    // A row with no due time leaves the lists empty, so the search that follows finds nothing and
    // the tick has nothing to fire.
    if (due)
        alarms.add(QStringLiteral("Standup"), *due, AlarmStore::EveryDayKind);
    alarms.store.FindNextAlarm();
    alarms.tickAt(now);
    QCOMPARE(alarms.view.sirens, fires ? 1 : 0);
    // The ringing flag and the button caption must change together with the siren, since later
    // ticks and presses read them.
    QCOMPARE(alarms.view.snooze, fires);
    QCOMPARE(alarms.view.composingCaption, !fires);
}

void TestAlarmRules::firingShowsTheAlarmAndRingsOnce()
{
    Alarms alarms;
    // The markup characters check that the message reaches the view unchanged, neither escaped nor
    // stripped.
    alarms.add(QStringLiteral("Standup <b>now</b>"), at(21, 7, 30), AlarmStore::EveryDayKind);
    alarms.store.FindNextAlarm();
    // Ticks that run inside the siren find the alarm ringing already.
    alarms.view.duringSiren = [&] {
        QVERIFY(alarms.view.snooze);
        alarms.tickAt(at(21, 7, 30, 2));
    };
    // One second past the due time, as a tick at 07:30:00 itself would not fire.
    alarms.tickAt(at(21, 7, 30, 1));
    FakeView& view = alarms.view;
    QCOMPARE(view.sirens, 1);
    QCOMPARE(view.ringingTime, alarms.text(at(21, 7, 30)));
    QCOMPARE(view.ringingMessage, QStringLiteral("Standup <b>now</b>"));
    QVERIFY(view.panelVisible && !view.groupVisible && !view.deleteVisible);
    QVERIFY(!view.composingCaption && view.snooze && view.alarmPageInFront);
    // A count of one shows that the nested tick at 07:30:02 skipped the whole firing sequence and
    // not just the siren.
    QCOMPARE(view.leftCompact, 1);
    QCOMPARE(view.lapLogsClosed, 1);
    QCOMPARE(view.broughtForward, 1);
    // It keeps ringing, silently, however many ticks pass.
    alarms.tickAt(at(21, 9, 0));
    QCOMPARE(view.sirens, 1);
}

void TestAlarmRules::equalTimesFireTopFirst()
{
    Alarms alarms;
    alarms.add(QStringLiteral("top"), at(21, 7, 30), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("bottom"), at(21, 7, 30), AlarmStore::OneDateKind);
    alarms.store.FindNextAlarm();
    alarms.tickAt(at(21, 7, 30, 1));
    QCOMPARE(alarms.view.ringingMessage, QStringLiteral("top"));
    // Acknowledging removes the one-date alarm and searches again, which makes the remaining alarm
    // with the same time the pending one.
    alarms.press(false, at(21, 7, 30, 5));
    QCOMPARE(alarms.messages(), QStringList { QStringLiteral("bottom") });
    QVERIFY(alarms.view.composingCaption && !alarms.view.snooze && !alarms.view.panelVisible);
    QVERIFY(alarms.view.groupVisible && alarms.view.deleteVisible);
    alarms.tickAt(at(21, 7, 30, 6));
    // The second alarm was already due while the first was ringing. It is held back until the
    // acknowledgement and rings on the next tick.
    QCOMPARE(alarms.view.sirens, 2);
    QCOMPARE(alarms.view.ringingMessage, QStringLiteral("bottom"));
}

void TestAlarmRules::dailyAdvance_data()
{
    QTest::addColumn<TDateTime>("due");
    QTest::addColumn<TDateTime>("acknowledged");
    QTest::addColumn<TDateTime>("next");
    // The rows share one rule: the alarm keeps its time of day, moves on by at least one day and
    // lands strictly after the moment of acknowledgement.
    QTest::newRow("20 s late") << at(21, 7, 30) << at(21, 7, 30, 20) << at(22, 7, 30);
    QTest::newRow("three days late at 08:00") << at(18, 7, 30) << at(21, 8, 0) << at(22, 7, 30);
    QTest::newRow("set at 15:00 for 07:30") << at(21, 7, 30) << at(21, 15, 0) << at(22, 7, 30);
    QTest::newRow("exactly a day late: not due again at once")
        << at(20, 7, 30) << at(21, 7, 30) << at(22, 7, 30);
    // Acknowledged a day before it is due, the alarm still goes from the 22nd to the 23rd, because
    // the least step is one day from the due time and not from now.
    QTest::newRow("a day early still moves on a day")
        << at(22, 7, 30) << at(21, 7, 30) << at(23, 7, 30);
    // Before 1899 the value's fraction is subtracted: a day added to the value would move the
    // time of day.
    QTest::newRow("from 28 Dec 1899 18:00")
        << before1899(1899, 12, 28, 18, 0) << at(21, 19, 0) << at(22, 18, 0);
    // This row and the next differ just in the acknowledgement. At 08:00 today's 07:30 has passed
    // and the 22nd is next; at 07:00 it is still ahead, so the alarm lands on the 21st.
    QTest::newRow("from 1 Jan of year 1, after its time of day")
        << before1899(1, 1, 1, 7, 30) << at(21, 8, 0) << at(22, 7, 30);
    QTest::newRow("from 1 Jan of year 1, before its time of day")
        << before1899(1, 1, 1, 7, 30) << at(21, 7, 0) << at(21, 7, 30);
}

void TestAlarmRules::dailyAdvance()
{
    QFETCH(TDateTime, due);
    QFETCH(TDateTime, acknowledged);
    QFETCH(TDateTime, next);
    Alarms alarms;
    alarms.add(QStringLiteral("Standup"), due, AlarmStore::EveryDayKind);
    alarms.store.FindNextAlarm();
    // Puts the view into the ringing state by hand. A tick could not do it for the row where the
    // alarm is acknowledged before it is due.
    alarms.view.setComposing(false);
    alarms.view.setSnoozeEnabled(true);
    alarms.press(false, acknowledged);
    // Adding days to the value would fail for the row from 1899: 28 December at 18:00 is -2.75,
    // and -2.75 + 46380 = 46377.25 is 06:00 on 21 December 2026, not 18:00.
    QCOMPARE(alarms.store.AlarmTimes(), QStringList { alarms.text(next) });
    QCOMPARE(alarms.store.AlarmKinds(), QStringList { AlarmStore::EveryDayKind });
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(next));
    // One second after the press nothing may ring, which shows that the new time lies in the
    // future.
    alarms.tickAt(acknowledged + 1.0 / 86400);
    QCOMPARE(alarms.view.sirens, 0);
}

void TestAlarmRules::snoozeAndSnoozeOfASnooze()
{
    Alarms alarms;
    alarms.add(QStringLiteral("Dentist"), at(21, 9, 55), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("Later"), at(25, 9, 0), AlarmStore::OneDateKind);
    alarms.store.FindNextAlarm();
    alarms.tickAt(at(21, 9, 59, 59));
    // The five minutes run from the press at 10:00, not from the due time 09:55 or the moment it
    // rang, so the snooze is due at 10:05.
    alarms.press(true, at(21, 10, 0));
    // The one-date alarm is replaced by a snooze alarm at the bottom, five minutes on.
    QCOMPARE(alarms.messages(),
        (QStringList { QStringLiteral("Later"), QStringLiteral("Dentist : Snooze") }));
    QCOMPARE(alarms.store.AlarmTimes().last(), alarms.text(at(21, 10, 5)));
    QCOMPARE(alarms.store.AlarmKinds().last(), AlarmStore::OneDateKind);
    // "Dentist" left the top and its snooze went to the bottom, so "Later" is now at index 0 and
    // the snooze at 1. The index has to be searched anew after such a change.
    QCOMPARE(alarms.store.NextAlarmIndex, 1);

    // The strict comparison holds for snoozes too: nothing at 10:05:00, a ring at 10:05:01.
    alarms.tickAt(at(21, 10, 5));
    QCOMPARE(alarms.view.sirens, 1);
    alarms.tickAt(at(21, 10, 5, 1));
    QCOMPARE(alarms.view.sirens, 2);
    QCOMPARE(alarms.view.ringingMessage, QStringLiteral("Dentist : Snooze"));
    // A snooze is a normal one-date alarm, so snoozing it removes it and adds another with the
    // suffix repeated. Pressed at 10:06:30, it comes due at 10:11:30 with the seconds kept.
    alarms.press(true, at(21, 10, 6, 30));
    QCOMPARE(alarms.messages(),
        (QStringList { QStringLiteral("Later"), QStringLiteral("Dentist : Snooze : Snooze") }));
    QCOMPARE(alarms.store.AlarmTimes(),
        (QStringList { alarms.text(at(25, 9, 0)), alarms.text(at(21, 10, 11, 30)) }));
}

void TestAlarmRules::snoozingADailyAlarmAlsoMovesItOn()
{
    Alarms alarms;
    alarms.add(QStringLiteral("Standup"), at(21, 7, 30), AlarmStore::EveryDayKind);
    alarms.store.FindNextAlarm();
    alarms.tickAt(at(21, 7, 30, 1));
    alarms.press(true, at(21, 7, 31));
    QCOMPARE(alarms.messages(),
        (QStringList { QStringLiteral("Standup"), QStringLiteral("Standup : Snooze") }));
    // The daily alarm stays in its row and moves to the 22nd, while the snooze is a separate
    // one-date entry at 07:31 plus five minutes.
    QCOMPARE(alarms.store.AlarmTimes(),
        (QStringList { alarms.text(at(22, 7, 30)), alarms.text(at(21, 7, 36)) }));
    QCOMPARE(alarms.store.AlarmKinds(),
        (QStringList { AlarmStore::EveryDayKind, AlarmStore::OneDateKind }));
    // The snooze at 07:36 today comes before the daily alarm of tomorrow, so it is the pending one
    // although it stands lower.
    QCOMPARE(alarms.store.NextAlarmIndex, 1);
}

void TestAlarmRules::missedAlarmsRingOneByOneEarliestFirst()
{
    Alarms alarms;
    alarms.add(QStringLiteral("second"), at(19, 12, 0), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("future"), at(28, 12, 0), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("first"), at(18, 12, 0), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("third"), at(20, 23, 59, 59), AlarmStore::EveryDayKind);
    alarms.store.FindNextAlarm();
    QStringList rang;
    TDateTime now = at(21, 8, 0);
    // Three alarms are overdue. The fourth round is there to show that nothing more rings, and the
    // limit keeps a faulty rule from looping for ever.
    for (int round = 0; round < 4; ++round) {
        alarms.tickAt(now += 1.0 / 86400);
        // No new siren since the last round means that no overdue alarm is left: after three rings
        // the count and the list size are both 3.
        if (alarms.view.sirens == rang.size())
            break;
        rang << alarms.view.ringingMessage;
        // A second tick before the acknowledgement rings nothing new.
        alarms.tickAt(now += 1.0 / 86400);
        // Without this press the ringing flag would stay set and the later ticks would fire
        // nothing.
        alarms.press(false, now += 1.0 / 86400);
    }
    QCOMPARE(rang,
        (QStringList {
            QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
    QCOMPARE(
        alarms.messages(), (QStringList { QStringLiteral("future"), QStringLiteral("third") }));
    // The daily alarm was due on the 20th at 23:59:59 and was acknowledged on the 21st shortly
    // after 08:00. Today's 23:59:59 is still ahead, so it moves by just one day.
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(at(21, 23, 59, 59)));
}

void TestAlarmRules::acknowledgingTheOnlyOneDateAlarm()
{
    Alarms alarms;
    alarms.add(QStringLiteral("a"), at(21, 7, 0), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("b"), at(20, 7, 0), AlarmStore::OneDateKind);
    alarms.store.FindNextAlarm();
    // Both alarms are overdue. "b" is due a day earlier and rings first although it stands lower.
    alarms.tickAt(at(21, 8, 0));
    alarms.press(false, at(21, 8, 0));
    alarms.tickAt(at(21, 8, 1));
    alarms.press(false, at(21, 8, 1));
    QVERIFY(alarms.store.AlarmTimes().isEmpty() && alarms.messages().isEmpty());
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(Due()));
    // The index is left as the last search made it.
    QCOMPARE(alarms.store.NextAlarmIndex, 0);
    // The view is composing again with its placeholder, so the next press is a refused setting. A
    // search over the empty lists would put the index back to 0; the 5 that remains shows that
    // none ran.
    alarms.store.NextAlarmIndex = 5;
    alarms.press(false, at(21, 8, 2));
    QCOMPARE(alarms.store.NextAlarmIndex, 5);
}

void TestAlarmRules::acknowledgementInsideTheSirenLetsTheNextAlarmFire()
{
    Alarms alarms;
    alarms.add(QStringLiteral("first"), at(21, 7, 0), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("second"), at(21, 7, 0, 30), AlarmStore::OneDateKind);
    alarms.store.FindNextAlarm();
    alarms.view.duringSiren = [&] {
        alarms.press(false, at(21, 7, 1));
        alarms.tickAt(at(21, 7, 1, 1));
    };
    // The calls nest: this tick rings "first", whose siren acknowledges it and ticks again, and
    // that tick rings "second" before the outer siren returns.
    alarms.tickAt(at(21, 7, 1));
    QCOMPARE(alarms.view.sirens, 2);
    QCOMPARE(alarms.view.ringingMessage, QStringLiteral("second"));
    // Once the siren returns, the outer tick must not touch the ringing state any more, because by
    // then it belongs to the second alarm.
    QVERIFY(alarms.view.snooze);
}

void TestAlarmRules::listsOfDifferentLengths()
{
    // A message missing at the index stops the firing after the ringing flag is set.
    Alarms fewerMessages;
    fewerMessages.store.SetLists(
        {}, { fewerMessages.text(at(21, 5, 0)) }, { AlarmStore::OneDateKind });
    // The search gets by without the message, so the gap shows up when the alarm fires.
    fewerMessages.store.FindNextAlarm();
    QCOMPARE(errorOf([&] { fewerMessages.tickAt(at(21, 6, 0)); }),
        QStringLiteral("List index out of bounds"));
    QVERIFY(fewerMessages.view.snooze);
    QCOMPARE(fewerMessages.view.sirens, 0);

    // A kind missing at the index stops the acknowledgement before the alarm moves on.
    Alarms fewerKinds;
    fewerKinds.add(QStringLiteral("later"), at(21, 5, 30), AlarmStore::OneDateKind);
    fewerKinds.add(QStringLiteral("earlier"), at(21, 5, 0), AlarmStore::OneDateKind);
    // Keeps one kind for two alarms. The earlier alarm stands at index 1, so it is the one that
    // rings and the one without a kind.
    fewerKinds.store.SetLists(fewerKinds.store.AlarmMessages(), fewerKinds.store.AlarmTimes(),
        fewerKinds.store.AlarmKinds().mid(0, 1));
    fewerKinds.store.FindNextAlarm();
    fewerKinds.tickAt(at(21, 6, 0));
    QCOMPARE(fewerKinds.view.ringingMessage, QStringLiteral("earlier"));
    QCOMPARE(errorOf([&] { fewerKinds.press(false, at(21, 6, 0)); }),
        QStringLiteral("List index out of bounds"));
    QCOMPARE(fewerKinds.messages().size(), 2);
    QCOMPARE(fewerKinds.store.AlarmTimes().size(), 2);
    // The controls go back to composing before the kind is read, so the failed acknowledgement
    // does not leave the page stuck in its ringing state.
    QVERIFY(fewerKinds.view.composingCaption && !fewerKinds.view.snooze);

    // Deleting: the times go first, then the kind is missing; the message stays.
    Alarms deleting;
    deleting.add(QStringLiteral("a"), at(21, 5, 0), AlarmStore::OneDateKind);
    deleting.store.SetLists(deleting.store.AlarmMessages(), deleting.store.AlarmTimes(), {});
    deleting.view.selected = 0;
    QCOMPARE(errorOf([&] { AlarmDeleteClicked(deleting.view, deleting.store); }),
        QStringLiteral("List index out of bounds"));
    // The deletion is not rolled back: the time is gone while the message stays, so the lists
    // differ in length afterwards.
    QVERIFY(deleting.store.AlarmTimes().isEmpty());
    QCOMPARE(deleting.messages(), QStringList { QStringLiteral("a") });
}

void TestAlarmRules::setAlarm_data()
{
    QTest::addColumn<bool>("everyDay");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<TDateTime>("stored");
    QTest::addColumn<QString>("kind");
    // A daily alarm takes its date from the clock, here the 21st, and ignores the date control,
    // which the test sets to the 24th. The other rows use that control.
    QTest::newRow("every day at 07:30")
        << true << 7 << 30 << at(21, 7, 30) << QStringLiteral("EvDay");
    QTest::newRow("on the date at 23:59")
        << false << 23 << 59 << at(24, 23, 59) << QStringLiteral("Date");
    QTest::newRow("on the date at midnight")
        << false << 0 << 0 << at(24, 0, 0) << QStringLiteral("Date");
}

void TestAlarmRules::setAlarm()
{
    QFETCH(bool, everyDay);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(TDateTime, stored);
    QFETCH(QString, kind);
    Alarms alarms;
    // An alarm already in the list shows that a newly set one goes to the top, unlike a snooze,
    // which goes to the bottom.
    alarms.add(QStringLiteral("older"), at(30, 9, 0), AlarmStore::OneDateKind);
    alarms.view.setMessage(false, QStringLiteral("Call <Mum>"));
    alarms.view.daily = everyDay;
    alarms.view.date = at(24, 0, 0);
    alarms.view.hours = hour;
    alarms.view.minutes = minute;
    // The 27 seconds must not reach the stored time; alarms are set to the full minute.
    alarms.press(false, at(21, 15, 0, 27));
    QCOMPARE(alarms.view.refusals, 0);
    QCOMPARE(
        alarms.messages(), (QStringList { QStringLiteral("Call <Mum>"), QStringLiteral("older") }));
    QCOMPARE(alarms.store.AlarmTimes().first(), alarms.text(stored));
    QCOMPARE(alarms.store.AlarmKinds().first(), kind);
    QCOMPARE(alarms.store.NextAlarmIndex, 0);
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(stored));
    QVERIFY(alarms.view.placeholder);
    QCOMPARE(alarms.view.text, QStringLiteral("<Click here and type the alarm message>"));
    // The composing controls keep their settings.
    QCOMPARE(alarms.view.hours, hour);
    QCOMPARE(alarms.view.daily, everyDay);
    // The codec writes a midnight value as a date without a time part, so the text has no colon.
    // Reading it back must still give 00:00.
    if (hour == 0 && minute == 0)
        QVERIFY(!alarms.store.AlarmTimes().first().contains(QLatin1Char(':')));
}

void TestAlarmRules::refusedMessages_data()
{
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("field never entered")
        << true << QStringLiteral("<Click here and type the alarm message>") << true;
    QTest::newRow("entered and left empty") << false << QString() << true;
    // The text is not trimmed before the check, so three blanks are accepted.
    QTest::newRow("blanks are a message") << false << QStringLiteral("   ") << false;
}

void TestAlarmRules::refusedMessages()
{
    QFETCH(bool, placeholder);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    Alarms alarms;
    alarms.view.setMessage(placeholder, text);
    // Shown beforehand, so that the check below proves that the press hides the panel.
    alarms.view.panelVisible = true;
    alarms.press(false, at(21, 15, 0));
    QCOMPARE(alarms.view.refusals, refused ? 1 : 0);
    QCOMPARE(alarms.store.AlarmTimes().size(), refused ? 0 : 1);
    QCOMPARE(alarms.messages().size(), refused ? 0 : 1);
    // The field returns to the placeholder and the closing steps run either way.
    QVERIFY(alarms.view.placeholder);
    QVERIFY(!alarms.view.panelVisible && alarms.view.groupVisible);
    // The fake view starts as daily at 00:00, so the accepted message is stored for midnight of
    // the 21st, although the press comes at 15:00.
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(refused ? Due() : Due(at(21, 0, 0))));
}

void TestAlarmRules::dailyAlarmSetInThePastIsDueAtOnce()
{
    Alarms alarms;
    alarms.view.setMessage(false, QStringLiteral("Standup"));
    alarms.view.hours = 7;
    alarms.view.minutes = 30;
    // At 15:00 today's 07:30 has passed, yet setting the alarm does not move it to tomorrow. It
    // rings on the next tick, and the acknowledgement moves it to the 22nd.
    alarms.press(false, at(21, 15, 0));
    QCOMPARE(alarms.store.AlarmTimes(), QStringList { alarms.text(at(21, 7, 30)) });
    alarms.tickAt(at(21, 15, 0, 1));
    QCOMPARE(alarms.view.sirens, 1);
    alarms.press(false, at(21, 15, 0, 2));
    QCOMPARE(alarms.store.AlarmTimes(), QStringList { alarms.text(at(22, 7, 30)) });
}

void TestAlarmRules::listClickLoadsTheAlarm_data()
{
    QTest::addColumn<TDateTime>("time");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("shown");
    // The time is rounded to whole minutes of the day: 10:37:25 is 637.4 minutes and gives 637, or
    // 10:37; 10:37:40 is 637.7 and gives 638, or 10:38.
    QTest::newRow("10:37:25 rounds down")
        << at(23, 10, 37, 25) << QStringLiteral("Date") << 10 << 37 << QStringLiteral("10 37 AM");
    QTest::newRow("10:37:40 rounds up")
        << at(23, 10, 37, 40) << QStringLiteral("Date") << 10 << 38 << QStringLiteral("10 38 AM");
    // 1439.7 minutes round to 1440, which is hour 24 and minute 0. The control clamps the hour to
    // 23, so the page shows 23:00, and the date does not move on.
    QTest::newRow("23:59:40: 1440 minutes, clamped")
        << at(23, 23, 59, 40) << QStringLiteral("Date") << 23 << 0 << QStringLiteral("11 00 PM");
    QTest::newRow("daily alarm") << at(23, 7, 30) << QStringLiteral("EvDay") << 7 << 30
                                 << QStringLiteral("7 30 AM");
    // Kinds are compared with regard to case, and a kind other than the exact daily one is taken
    // as a one-date alarm.
    QTest::newRow("kind in another case is one date")
        << at(23, 7, 30) << QStringLiteral("evday") << 7 << 30 << QStringLiteral("7 30 AM");
    QTest::newRow("29 Dec 1899 18:00") << before1899(1899, 12, 29, 18, 0) << QStringLiteral("Date")
                                       << 18 << 0 << QStringLiteral("6 00 PM");
}

void TestAlarmRules::listClickLoadsTheAlarm()
{
    QFETCH(TDateTime, time);
    QFETCH(QString, kind);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, shown);
    Alarms alarms;
    alarms.add(QStringLiteral("other"), at(30, 1, 0), AlarmStore::EveryDayKind);
    alarms.add(QStringLiteral("picked"), time, kind);
    // Starts the control at the opposite of the expected value, so the check fails if the click
    // does not write it.
    alarms.view.daily = kind != AlarmStore::EveryDayKind;
    alarms.view.selected = 1;
    AlarmListClicked(alarms.view, alarms.store);
    QCOMPARE(alarms.view.text, QStringLiteral("picked"));
    QVERIFY(!alarms.view.placeholder);
    QCOMPARE(alarms.view.hours, hour);
    QCOMPARE(alarms.view.minutes, minute);
    QCOMPARE(alarms.view.clock.join(QLatin1Char(' ')), shown);
    // The date control gets the day at midnight; the time of day goes to the hour and minute
    // controls alone.
    QCOMPARE(alarms.view.date, EncodeDateTime(DateOf(time), QTime(0, 0)));
    QCOMPARE(alarms.view.daily, kind == AlarmStore::EveryDayKind);
    // Selecting changes no alarm.
    QCOMPARE(alarms.store.AlarmTimes().size(), 2);
}

void TestAlarmRules::listClickWithAnEntryThatIsNotATime()
{
    Alarms alarms;
    alarms.add(QStringLiteral("broken"), at(23, 1, 0), AlarmStore::OneDateKind);
    alarms.store.SetLists(
        alarms.store.AlarmMessages(), { QStringLiteral("tomorrow") }, alarms.store.AlarmKinds());
    // A value that the click has to leave alone. The message is loaded before the time is read, so
    // after the error the text is new and the hour is still 4.
    alarms.view.hours = 4;
    alarms.view.selected = 0;
    QCOMPARE(errorOf([&] { AlarmListClicked(alarms.view, alarms.store); }),
        QStringLiteral("'tomorrow' is not a valid date and time"));
    QCOMPARE(alarms.view.text, QStringLiteral("broken"));
    QCOMPARE(alarms.view.hours, 4);
    // The faulty entry can be deleted by its selection.
    AlarmDeleteClicked(alarms.view, alarms.store);
    // Deleting goes by index and does not read the time. The search that follows runs over lists
    // from which the unreadable entry is gone.
    QVERIFY(alarms.messages().isEmpty());
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(Due()));
}

void TestAlarmRules::deleteAlarm()
{
    Alarms alarms;
    alarms.add(QStringLiteral("a"), at(22, 7, 0), AlarmStore::OneDateKind);
    alarms.add(QStringLiteral("b"), at(23, 7, 0), AlarmStore::EveryDayKind);
    alarms.store.FindNextAlarm();
    alarms.view.setMessage(false, QStringLiteral("typed"));
    // Nothing is selected yet, so the call must change neither the lists nor the message being
    // typed.
    AlarmDeleteClicked(alarms.view, alarms.store);
    QCOMPARE(alarms.messages().size(), 2);
    QCOMPARE(alarms.view.text, QStringLiteral("typed"));

    alarms.view.selected = 0;
    AlarmDeleteClicked(alarms.view, alarms.store);
    QCOMPARE(alarms.messages(), QStringList { QStringLiteral("b") });
    QCOMPARE(alarms.store.AlarmKinds(), QStringList { AlarmStore::EveryDayKind });
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(at(23, 7, 0)));
    // A deletion that takes place also discards the typed message and brings the placeholder back.
    QVERIFY(alarms.view.placeholder);
    // The fake view keeps its selection at 0, which now points to "b", so the second call empties
    // the lists.
    AlarmDeleteClicked(alarms.view, alarms.store);
    QCOMPARE(alarms.store.NextAlarmIndex, 0);
    QCOMPARE(dueText(alarms.store.NextAlarmTime), dueText(Due()));
}

void TestAlarmRules::enteringTheFields()
{
    FakeView view;
    // Entering the date field is enough to switch from daily to one-date; no date has to be
    // chosen.
    AlarmDateEntered(view);
    QVERIFY(!view.daily);
    AlarmMessageEntered(view);
    QVERIFY(!view.placeholder);
    QCOMPARE(view.text, QString());
    view.text = QStringLiteral("kept");
    // The prompt is cleared on the first entry alone. Coming back to the field must keep what was
    // typed.
    AlarmMessageEntered(view);
    QCOMPARE(view.text, QStringLiteral("kept"));
}

// Creates no application object, since the rules run against a fake view and a fake clock and need
// neither widgets nor an event loop. The moc include below is needed because the class with
// Q_OBJECT is declared in a source file.
QTEST_APPLESS_MAIN(TestAlarmRules)
#include "tst_alarmrules.moc"
