// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "components/ThdTimer.h"
#include "pages/timer/TimerPage.h"
#include "platform/SpinEdit.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/FakePageHost.h"
#include "tests/support/TimerPageShown.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TimerPageValues)

namespace {

/// The requests of one tick inside a period: the tick runs as an alert, which asks nothing more.
const QStringList kQuietTick { QStringLiteral("alert"), QStringLiteral("alert done") };

/// What the end of a period with "Show Alarm" asks of the window, in order.
const QStringList kTimesUp { QStringLiteral("alert"), QStringLiteral("leave compact mode"),
    QStringLiteral("close lap log"), QStringLiteral("bring forward"), QStringLiteral("sound alarm"),
    QStringLiteral("show page"), QStringLiteral("alert done") };

QStringList repeated(const QStringList& requests, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all << requests;
    return all;
}

} // namespace

/// The Timer page alone, on a sheet of its own the size of the window's page, against a fake
/// window and the threaded timer on a clock the test moves.
class TestTimerPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fiveSecondsEndWithTimesUp();
    void stopAndResumeWithTheRealTimer();
    void displayFollowsTheTickOnceTheNextSleepBegan();
    void aResetBeforeTheDisplayFollowsIsKept();
    void enablingFollowsTheFields();
    void runCountChecksRun_data();
    void runCountChecksRun();
    void loadsStoredValues_data();
    void loadsStoredValues();

private:
    void step(SpinEdit* field, int times);
    /// Moves the threaded timers' clock on by one second and waits for the tick to be handled.
    void oneSecond();

    std::unique_ptr<FakeEnvironment> m_fake;
    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<QWidget> m_sheet;
    std::unique_ptr<TimerPage> m_page;
};

void TestTimerPage::init()
{
    m_fake = std::make_unique<FakeEnvironment>();
    m_host = std::make_unique<FakePageHost>();
    m_sheet = std::make_unique<QWidget>();
    m_sheet->resize(297, 169);
    m_page = std::make_unique<TimerPage>(m_sheet.get(), *m_host, m_fake->timerClock);
    m_sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
}

void TestTimerPage::cleanup()
{
    m_page.reset();
    m_sheet.reset();
    m_host.reset();
    m_fake.reset();
}

void TestTimerPage::step(SpinEdit* field, int times)
{
    field->setFocus();
    for (int i = 0; i < times; ++i)
        QTest::keyClick(field, Qt::Key_Up);
}

void TestTimerPage::oneSecond()
{
    const QString before = m_page->Edit1->text();
    m_fake->timerClock.advance(1000ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->Edit1->text() != before, 5000);
}

void TestTimerPage::fiveSecondsEndWithTimesUp()
{
    TimerPage& page = *m_page;
    QVERIFY(!page.ButtonTimerStart->isEnabled());
    step(page.SpinEdit3, 5);
    QVERIFY(page.ButtonTimerStart->isEnabled());
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 05"));
    QCOMPARE(page.ButtonTimerStart->text(), QStringLiteral("Stop"));
    QVERIFY(page.TimerTimer->Enabled());
    for (int second = 4; second >= 1; --second) {
        oneSecond();
        QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 0%1").arg(second));
    }
    // While it counts, the page stays where the user left the window.
    QCOMPARE(m_host->requests, repeated(kQuietTick, 4));
    QCOMPARE(m_host->shownPage, nullptr);

    m_fake->timerClock.advance(1000ms);
    QTRY_COMPARE_WITH_TIMEOUT(page.ButtonTimerStart->text(), QStringLiteral("OK"), 5000);
    QVERIFY(!page.TimerTimer->Enabled());
    QCOMPARE(page.RemainingSeconds, 0);
    // The end: out of compact mode, the lap log closed, the window forward, the siren, and the
    // page's own sheet in front, all inside the one alert.
    QCOMPARE(m_host->requests, repeated(kQuietTick, 4) + kTimesUp);
    QCOMPARE(m_host->shownPage, m_sheet.get());
    QVERIFY(page.LabelTimes->isVisible() && page.LabelUp->isVisible());
    for (QWidget* hidden : std::initializer_list<QWidget*> {
             page.SpinEdit4, page.GroupBox1, page.Edit1, page.Button2, page.CheckBox1 })
        QVERIFY(!hidden->isVisible());
    QCOMPARE(page.StatusText(), QStringLiteral("Timer: 00 : 00 : 00 left"));

    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(page.ButtonTimerStart->text(), QStringLiteral("Start"));
    QVERIFY(page.Edit1->isVisible() && page.GroupBox1->isVisible());
    QVERIFY(!page.LabelTimes->isVisible());
    // "OK" puts the display away and asks nothing more of the window.
    QCOMPARE(m_host->requests, repeated(kQuietTick, 4) + kTimesUp);
}

void TestTimerPage::stopAndResumeWithTheRealTimer()
{
    TimerPage& page = *m_page;
    page.CheckBox1->setChecked(false);
    step(page.SpinEdit3, 5);
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    oneSecond();
    oneSecond();
    QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 03"));
    // Stop in the middle of a second, then Start: the tick comes at the end of that second.
    m_fake->timerClock.advance(400ms);
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(page.ButtonTimerStart->text(), QStringLiteral("Start"));
    step(page.SpinEdit1, 1);
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 03"));
    m_fake->timerClock.advance(600ms);
    QTRY_COMPARE_WITH_TIMEOUT(page.Edit1->text(), QStringLiteral("00 : 00 : 02"), 5000);
    QCOMPARE(m_host->requests, repeated(kQuietTick, 3));
}

void TestTimerPage::displayFollowsTheTickOnceTheNextSleepBegan()
{
    TimerPage& page = *m_page;
    page.RadioButtonRepeat->setChecked(true);
    step(page.SpinEdit3, 3);
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    struct Shown
    {
        QString text;
        std::size_t sleeps;
        QStringList requests;
    };
    std::vector<Shown> shown;
    connect(page.Edit1, &QLineEdit::textChanged, this, [&](const QString& text) {
        shown.push_back({ text, m_fake->timerClock.sleeps().size(), m_host->requests });
    });
    std::vector<std::size_t> sleepsBefore;
    for (int tick = 0; tick < 3; ++tick) {
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->timerClock.asleep(), 5000);
        sleepsBefore.push_back(m_fake->timerClock.sleeps().size());
        if (tick < 2) {
            oneSecond();
        } else {
            m_fake->timerClock.advance(1000ms);
            QTRY_COMPARE_WITH_TIMEOUT(page.ButtonTimerStart->text(), QStringLiteral("OK"), 5000);
        }
    }
    QCOMPARE(shown.size(), 3u);
    // Within a period the next second's sleep has begun before the text changes, and the tick's
    // handler has returned.
    QCOMPARE(shown[0].text, QStringLiteral("00 : 00 : 02"));
    QCOMPARE(shown[0].sleeps, sleepsBefore[0] + 1);
    QCOMPARE(shown[0].requests, kQuietTick);
    QCOMPARE(shown[1].text, QStringLiteral("00 : 00 : 01"));
    QCOMPARE(shown[1].sleeps, sleepsBefore[1] + 1);
    // At the end of the period the zero shows at once: before the siren, which lets other
    // handlers run, and before the handler returns.
    QCOMPARE(shown[2].text, QStringLiteral("00 : 00 : 00"));
    QCOMPARE(shown[2].sleeps, sleepsBefore[2]);
    QCOMPARE(shown[2].requests, repeated(kQuietTick, 2) << QStringLiteral("alert"));
    QCOMPARE(m_host->requests, repeated(kQuietTick, 2) + kTimesUp);
}

void TestTimerPage::aResetBeforeTheDisplayFollowsIsKept()
{
    TimerPage& page = *m_page;
    step(page.SpinEdit3, 10);
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    // A tick, and a Reset click that is handled before the tick's display has followed.
    page.TimerTimerTimer();
    QCOMPARE(page.RemainingSeconds, 9);
    page.Button2Click();
    QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 10"));
    QCoreApplication::processEvents();
    QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 10"));
    // Without a click in between, the tick's own display follows.
    page.TimerTimerTimer();
    QTRY_COMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 09"));
}

void TestTimerPage::enablingFollowsTheFields()
{
    TimerPage& page = *m_page;
    step(page.SpinEdit4, 1);
    QVERIFY(page.ButtonTimerStart->isEnabled());
    QTest::mouseClick(page.ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(page.ButtonTimerStart->text(), QStringLiteral("Stop"));
    page.SpinEdit4->setFocus();
    QTest::keyClick(page.SpinEdit4, Qt::Key_Down);
    QVERIFY(!page.ButtonTimerStart->isEnabled());
    QCOMPARE(page.ButtonTimerStart->text(), QStringLiteral("Stop"));
    step(page.SpinEdit1, 1);
    QVERIFY(page.ButtonTimerStart->isEnabled());
}

void TestTimerPage::runCountChecksRun_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("stepping the count") << false;
    QTest::newRow("clicking into the count") << true;
}

void TestTimerPage::runCountChecksRun()
{
    QFETCH(bool, click);
    TimerPage& page = *m_page;
    page.RadioButtonRepeat->setChecked(true);
    if (click) {
        QLineEdit* editPart = page.SpinEdit2->findChild<QLineEdit*>();
        QTest::mouseClick(editPart, Qt::LeftButton, {}, QPoint(3, editPart->height() / 2));
        QCOMPARE(page.SpinEdit2->value(), 1);
    } else {
        step(page.SpinEdit2, 1);
        QCOMPARE(page.SpinEdit2->value(), 2);
    }
    QVERIFY(page.RadioButtonrunxtimes->isChecked());
    QVERIFY(!page.RadioButtonRepeat->isChecked());
}

void TestTimerPage::loadsStoredValues_data()
{
    QTest::addColumn<TimerPageValues>("values");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("startEnabled");
    QTest::newRow("no settings") << TimerPageValues {} << QList<int> { 0, 0, 0, 1 }
                                 << QStringLiteral("once") << false;
    QTest::newRow("clamped, count 3 checks Run")
        << TimerPageValues { 40, 75, 5, false, true, false, 3, false }
        << QList<int> { 23, 59, 5, 3 } << QStringLiteral("run") << true;
    QTest::newRow("none checked") << TimerPageValues { 0, 5, 0, false, false, false, 1, true }
                                  << QList<int> { 0, 5, 0, 1 } << QStringLiteral("none") << true;
}

void TestTimerPage::loadsStoredValues()
{
    QFETCH(TimerPageValues, values);
    QFETCH(QList<int>, fields);
    QFETCH(QString, checked);
    QFETCH(bool, startEnabled);
    TimerPage& page = *m_page;
    page.LoadTimerPage(values);
    QCOMPARE(TimerFieldsShown(page), fields);
    QCOMPARE(RunModeShown(page), checked);
    QCOMPARE(page.ButtonTimerStart->isEnabled(), startEnabled);
    QCOMPARE(page.CheckBox1->isChecked(), values.showAlarm);
    // The countdown itself is not restored.
    QCOMPARE(page.Edit1->text(), QStringLiteral("00 : 00 : 00"));
}

QTEST_MAIN(TestTimerPage)
#include "tst_timerpage.moc"
