#include "app/vezizovazi.h"
#include "components/ThdTimer.h"
#include "platform/SpinEdit.h"
#include "tests/support/FakeEnvironment.h"
#include "tests/support/FormFixture.h"
#include "tests/support/TimerPageShown.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TimerPageValues)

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
    std::unique_ptr<TForm1> m_form;
};

void TestTimerPage::init()
{
    m_fake = std::make_unique<FakeEnvironment>();
    m_form = std::make_unique<TForm1>(WindowEnvironment(*m_fake));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestTimerPage::cleanup()
{
    m_form.reset();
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
    const QString before = m_form->timerPage()->Edit1->text();
    m_fake->timerClock.advance(1000ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->timerPage()->Edit1->text() != before, 5000);
}

void TestTimerPage::fiveSecondsEndWithTimesUp()
{
    TForm1& form = *m_form;
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet6);
    QVERIFY(!form.timerPage()->ButtonTimerStart->isEnabled());
    step(form.timerPage()->SpinEdit3, 5);
    QVERIFY(form.timerPage()->ButtonTimerStart->isEnabled());
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 05"));
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("Stop"));
    QVERIFY(form.timerPage()->TimerTimer->Enabled());
    for (int second = 4; second >= 1; --second) {
        oneSecond();
        QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 0%1").arg(second));
    }
    form.TimerTitleTimer();
    QVERIFY(!form.windowTitle().startsWith(QStringLiteral("Timer")));

    m_fake->timerClock.advance(1000ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.timerPage()->ButtonTimerStart->text(), QStringLiteral("OK"), 5000);
    QVERIFY(!form.timerPage()->TimerTimer->Enabled());
    QCOMPARE(form.timerPage()->RemainingSeconds, 0);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    QVERIFY(form.timerPage()->LabelTimes->isVisible() && form.timerPage()->LabelUp->isVisible());
    for (QWidget* hidden :
        std::initializer_list<QWidget*> { form.timerPage()->SpinEdit4, form.timerPage()->GroupBox1,
            form.timerPage()->Edit1, form.timerPage()->Button2, form.timerPage()->CheckBox1 })
        QVERIFY(!hidden->isVisible());
    // The siren: 28 tones, each switched on through the gate and retuned with two count bytes.
    int countBytes = 0;
    for (const RecordingPorts::Access& access : m_fake->ports.accesses)
        countBytes += access.write && access.port == 0x42;
    QCOMPARE(countBytes, 56);
    QCOMPARE(m_fake->ports.read(0x61) & 3, 0);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Timer: 00 : 00 : 00 left"));

    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("Start"));
    QVERIFY(form.timerPage()->Edit1->isVisible() && form.timerPage()->GroupBox1->isVisible());
    QVERIFY(!form.timerPage()->LabelTimes->isVisible());
}

void TestTimerPage::stopAndResumeWithTheRealTimer()
{
    TForm1& form = *m_form;
    form.timerPage()->CheckBox1->setChecked(false);
    step(form.timerPage()->SpinEdit3, 5);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    oneSecond();
    oneSecond();
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 03"));
    // Stop in the middle of a second, then Start: the tick comes at the end of that second.
    m_fake->timerClock.advance(400ms);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("Start"));
    step(form.timerPage()->SpinEdit1, 1);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 03"));
    m_fake->timerClock.advance(600ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 02"), 5000);
}

void TestTimerPage::displayFollowsTheTickOnceTheNextSleepBegan()
{
    TForm1& form = *m_form;
    form.timerPage()->RadioButtonRepeat->setChecked(true);
    step(form.timerPage()->SpinEdit3, 3);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    struct Shown
    {
        QString text;
        std::size_t sleeps;
        std::size_t portAccesses;
    };
    std::vector<Shown> shown;
    connect(form.timerPage()->Edit1, &QLineEdit::textChanged, this, [&](const QString& text) {
        shown.push_back(
            { text, m_fake->timerClock.sleeps().size(), m_fake->ports.accesses.size() });
    });
    std::vector<std::size_t> sleepsBefore;
    for (int tick = 0; tick < 3; ++tick) {
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->timerClock.asleep(), 5000);
        sleepsBefore.push_back(m_fake->timerClock.sleeps().size());
        if (tick < 2) {
            oneSecond();
        } else {
            m_fake->timerClock.advance(1000ms);
            QTRY_COMPARE_WITH_TIMEOUT(
                form.timerPage()->ButtonTimerStart->text(), QStringLiteral("OK"), 5000);
        }
    }
    QCOMPARE(shown.size(), 3u);
    // Within a period the next second's sleep has begun before the text changes.
    QCOMPARE(shown[0].text, QStringLiteral("00 : 00 : 02"));
    QCOMPARE(shown[0].sleeps, sleepsBefore[0] + 1);
    QCOMPARE(shown[1].text, QStringLiteral("00 : 00 : 01"));
    QCOMPARE(shown[1].sleeps, sleepsBefore[1] + 1);
    // At the end of the period the zero shows at once: before the siren, which lets other
    // handlers run, and before the handler returns.
    QCOMPARE(shown[2].text, QStringLiteral("00 : 00 : 00"));
    QCOMPARE(shown[2].sleeps, sleepsBefore[2]);
    QCOMPARE(shown[2].portAccesses, 0u);
    QVERIFY(!m_fake->ports.accesses.empty());
}

void TestTimerPage::aResetBeforeTheDisplayFollowsIsKept()
{
    TForm1& form = *m_form;
    step(form.timerPage()->SpinEdit3, 10);
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    // A tick, and a Reset click that is handled before the tick's display has followed.
    form.timerPage()->TimerTimerTimer();
    QCOMPARE(form.timerPage()->RemainingSeconds, 9);
    form.timerPage()->Button2Click();
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 10"));
    QCoreApplication::processEvents();
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 10"));
    // Without a click in between, the tick's own display follows.
    form.timerPage()->TimerTimerTimer();
    QTRY_COMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 09"));
}

void TestTimerPage::enablingFollowsTheFields()
{
    TForm1& form = *m_form;
    step(form.timerPage()->SpinEdit4, 1);
    QVERIFY(form.timerPage()->ButtonTimerStart->isEnabled());
    QTest::mouseClick(form.timerPage()->ButtonTimerStart, Qt::LeftButton);
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("Stop"));
    form.timerPage()->SpinEdit4->setFocus();
    QTest::keyClick(form.timerPage()->SpinEdit4, Qt::Key_Down);
    QVERIFY(!form.timerPage()->ButtonTimerStart->isEnabled());
    QCOMPARE(form.timerPage()->ButtonTimerStart->text(), QStringLiteral("Stop"));
    step(form.timerPage()->SpinEdit1, 1);
    QVERIFY(form.timerPage()->ButtonTimerStart->isEnabled());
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
    TForm1& form = *m_form;
    form.timerPage()->RadioButtonRepeat->setChecked(true);
    if (click) {
        QLineEdit* editPart = form.timerPage()->SpinEdit2->findChild<QLineEdit*>();
        QTest::mouseClick(editPart, Qt::LeftButton, {}, QPoint(3, editPart->height() / 2));
        QCOMPARE(form.timerPage()->SpinEdit2->value(), 1);
    } else {
        step(form.timerPage()->SpinEdit2, 1);
        QCOMPARE(form.timerPage()->SpinEdit2->value(), 2);
    }
    QVERIFY(form.timerPage()->RadioButtonrunxtimes->isChecked());
    QVERIFY(!form.timerPage()->RadioButtonRepeat->isChecked());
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
    TForm1& form = *m_form;
    form.timerPage()->LoadTimerPage(values);
    QCOMPARE(TimerFieldsShown(*form.timerPage()), fields);
    QCOMPARE(RunModeShown(*form.timerPage()), checked);
    QCOMPARE(form.timerPage()->ButtonTimerStart->isEnabled(), startEnabled);
    QCOMPARE(form.timerPage()->CheckBox1->isChecked(), values.showAlarm);
    // The countdown itself is not restored.
    QCOMPARE(form.timerPage()->Edit1->text(), QStringLiteral("00 : 00 : 00"));
}

QTEST_MAIN(TestTimerPage)
#include "tst_timerpage.moc"
