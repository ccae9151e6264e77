// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/DateTimeText.h"
#include "platform/SpinEdit.h"
#include "tests/support/FormFixture.h"
#include "tests/support/TempoTyping.h"
#include "tests/support/TimerPageShown.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

/// The settings file as the main window reads it at creation and writes it at close.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readAtCreation_data();
    void readAtCreation();
    void writtenAtClose_data();
    void writtenAtClose();
    void typedTempoIsSavedAsTheBeatKeepsIt_data();
    void typedTempoIsSavedAsTheBeatKeepsIt();
    void refusedWriteKeepsTheWindowOpen();
    void pagesBuiltAfterShowReadAndWriteAlike();
    void closedBeforeThePagesSavesNothing();
    void pageOpenedBeforeItsControlsShowsThem_data();
    void pageOpenedBeforeItsControlsShowsThem();

private:
    void putSettings(const QByteArray& contents);
    QByteArray settingsText() const;
    void createForm();
    void createFormPagesAfterShow();

    /// The working directory (where the window keeps its alarm files), the fakes and the
    /// message boxes; the window itself is made here, also with its pages after the show.
    FormFixture m_fixture;
    // Null until a test builds it through one of the two helpers, and reset in cleanup() so that
    // no window outlives its row.
    std::unique_ptr<TForm1> m_form;
};

namespace {
// Stands for an absent file in both directions: putSettings() writes nothing for it and
// settingsText() returns it when the file cannot be opened, so a row can compare before and after
// with one value.
const QByteArray kNoFile = "<no file>";

/// What a first close writes with the controls as they are at start-up and the window at
/// 300, 200.
const QByteArray kFirstClose
    = "[Position]\nTop=200\nLeft=300\n"
      "[Timer]\nHours=0\nMinutes=0\nSeconds=0\nRunOnce=1\nRepeat=0\n"
      "RunXTimes=0\nTimes=1\nShowAlarm=1\n[Tempo]\nMultiplier=1\nTempo=60\n";
} // namespace

void TestSettings::init()
{
    // The clock stands still at noon, so no row depends on when the test runs.
    m_fixture.setUp(EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0)));
    QVERIFY(m_fixture.fake().settingsDir.isValid());
}

void TestSettings::cleanup()
{
    // The window goes before the fixture is torn down, because it was built on the fixture's
    // fakes.
    m_form.reset();
    m_fixture.tearDown();
}

void TestSettings::putSettings(const QByteArray& contents)
{
    // Returns without creating even an empty file, so the window starts with nothing at the path.
    if (contents == kNoFile)
        return;
    QFile file(m_fixture.fake().settingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray TestSettings::settingsText() const
{
    QFile file(m_fixture.fake().settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : kNoFile;
}

// Builds the window with its pages already in place, so a test can read timerPage() and
// tempoPage() at once. The settings file must be put before this call, since it is read during
// creation.
void TestSettings::createForm()
{
    m_form = std::make_unique<TForm1>(WindowEnvironment(m_fixture.fake()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Leaves the window shown but unfinished: its pages are null until the test calls FinishCreation()
// itself, which lets a test act in the gap between the two.
void TestSettings::createFormPagesAfterShow()
{
    FormEnvironment environment = WindowEnvironment(m_fixture.fake());
    // Must be set before the constructor runs, as that is where the pages would otherwise be
    // built.
    environment.hiddenPagesAfterShow = true;
    m_form = std::make_unique<TForm1>(environment);
    // Only the position is read before the window shows; the pages come after.
    QVERIFY(!m_form->timerPage());
    QVERIFY(!m_form->Created());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestSettings::readAtCreation_data()
{
    QTest::addColumn<QByteArray>("file");
    // In x, y order, so Left comes first: Top=0x20 with Left=7 is expected as QPoint(7, 32).
    QTest::addColumn<QPoint>("position");
    // Hours, minutes, seconds, then the repeat count.
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("showAlarm");
    // The Tempo page as it reads: "every <multiplier> <label> tempo <tempo>".
    QTest::addColumn<QString>("tempoPage");
    // What the Timer page shows without usable values: no time and a repeat count of 1, not 0.
    const QList<int> zero { 0, 0, 0, 1 };
    const QString tempoDefaults = QStringLiteral("every 1 count. tempo 60");
    QTest::newRow("no file") << kNoFile << QPoint(186, 114) << zero << "once" << true
                             << tempoDefaults;
    QTest::newRow("Top=0x20") << QByteArray("[Position]\nTop=0x20\nLeft=7\n") << QPoint(7, 32)
                              << zero << "once" << true << tempoDefaults;
    // The $ prefix is hexadecimal like 0x, so $20 is 2 * 16 = 32. Left is missing and keeps its
    // default of 186, each key falling back on its own.
    QTest::newRow("Top=$20") << QByteArray("[Position]\nTop=$20\n") << QPoint(186, 32) << zero
                             << "once" << true << tempoDefaults;
    QTest::newRow("Top=abc") << QByteArray("[Position]\nTop=abc\n") << QPoint(186, 114) << zero
                             << "once" << true << tempoDefaults;
    // Out-of-range numbers go to the nearest limit and not to the default: 75 minutes become 59,
    // and -4 seconds become 0.
    QTest::newRow("Minutes=75 shows 59, Hours=40 shows 23")
        << QByteArray("[Timer]\nHours=40\nMinutes=75\nSeconds=-4\n") << QPoint(186, 114)
        << QList<int> { 23, 59, 0, 1 } << "once" << true << tempoDefaults;
    QTest::newRow("mixed-case keys")
        << QByteArray("[POSITION]\nleft=20\n[timer]\nSECONDS=9\nrunonce=0\nrePeat=1\nshowalarm=0\n")
        << QPoint(20, 114) << QList<int> { 0, 0, 9, 1 } << "repeat" << false << tempoDefaults;
    // An explicit 0 counts as an answer: RunOnce is on when its key is missing, but is not
    // switched back on when all three are off.
    QTest::newRow("false three times: none checked")
        << QByteArray("[Timer]\nRunOnce=0\nRepeat=0\nRunXTimes=0\n") << QPoint(186, 114) << zero
        << "none" << true << tempoDefaults;
    QTest::newRow("a count other than 1 checks Run whatever the switches say")
        << QByteArray("[Timer]\nRunOnce=1\nTimes=3\n") << QPoint(186, 114)
        << QList<int> { 0, 0, 0, 3 } << "run" << true << tempoDefaults;
    // The raw 0 differs from 1 but does not check Run as a count of 3 does; Repeat stays as the
    // file has it.
    QTest::newRow("count 0 shows 1 and leaves the switches")
        << QByteArray("[Timer]\nRunOnce=0\nRepeat=1\nTimes=0\n") << QPoint(186, 114) << zero
        << "repeat" << true << tempoDefaults;
    // The label follows the multiplier: "count." for 1, "counts." for anything above.
    QTest::newRow("Multiplier=4, Tempo=200")
        << QByteArray("[Tempo]\nMultiplier=4\nTempo=200\n") << QPoint(186, 114) << zero << "once"
        << true << "every 4 counts. tempo 200";
    // With the next row this fixes both ends of the ranges: 1 to 99 for the multiplier, 1 to 300
    // for the tempo.
    QTest::newRow("Multiplier=150 shows 99, Tempo=500 shows 300")
        << QByteArray("[Tempo]\nMultiplier=150\nTempo=500\n") << QPoint(186, 114) << zero << "once"
        << true << "every 99 counts. tempo 300";
    QTest::newRow("Multiplier=0 and Tempo=-5 show 1")
        << QByteArray("[Tempo]\nMultiplier=0\nTempo=-5\n") << QPoint(186, 114) << zero << "once"
        << true << "every 1 count. tempo 1";
    QTest::newRow("mixed-case [tempo], tempo=abc keeps 60")
        << QByteArray("[tempo]\nMULTIPLIER=2\ntempo=abc\n") << QPoint(186, 114) << zero << "once"
        << true << "every 2 counts. tempo 60";
}

void TestSettings::readAtCreation()
{
    QFETCH(QByteArray, file);
    QFETCH(QPoint, position);
    QFETCH(QList<int>, fields);
    QFETCH(QString, checked);
    QFETCH(bool, showAlarm);
    QFETCH(QString, tempoPage);
    putSettings(file);
    createForm();
    TForm1& form = *m_form;
    QCOMPARE(form.pos(), position);
    QCOMPARE(TimerFieldsShown(*form.timerPage()), fields);
    QCOMPARE(RunModeShown(*form.timerPage()), checked);
    QCOMPARE(form.timerPage()->CheckBox1->isChecked(), showAlarm);
    // The three Tempo controls are joined into one sentence, so a failure prints the whole page as
    // it reads.
    QCOMPARE(QStringLiteral("every %1 %2 tempo %3")
                 .arg(form.tempoPage()->CountMultiplier->value())
                 .arg(form.tempoPage()->Countlabel->text())
                 .arg(form.tempoPage()->SpinEditTempo->value()),
        tempoPage);
    // Start needs a time to count down. Only hours, minutes and seconds are taken, so { 0, 0, 0, 3
    // } leaves it disabled despite the count, while { 0, 0, 9, 1 } enables it.
    QCOMPARE(form.timerPage()->ButtonTimerStart->isEnabled(),
        fields.mid(0, 3) != QList<int>({ 0, 0, 0 }));
    // Reading writes nothing.
    QCOMPARE(settingsText(), file);
    // Unusable values such as Top=abc are replaced silently, without a message box.
    QVERIFY(m_fixture.boxTexts().isEmpty());
}

void TestSettings::writtenAtClose_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("first close: what the controls hold, keys in order") << kNoFile << kFirstClose;
    // The present key is rewritten where it stands, the missing ones of its section follow it, and
    // missing sections go to the end. That is why [Timer] comes before [Position] here, unlike in
    // a first close.
    QTest::newRow("Minutes=75 is written back as 59")
        << QByteArray("[Timer]\nMinutes=75\n")
        << QByteArray("[Timer]\nMinutes=59\nHours=0\nSeconds=0\nRunOnce=1\nRepeat=0\nRunXTimes=0\n"
                      "Times=1\nShowAlarm=1\n[Position]\nTop=200\nLeft=300\n"
                      "[Tempo]\nMultiplier=1\nTempo=60\n");
    // Values change under the file's own spelling, as in top=200 and LEFT=300, while comments,
    // SmallTop and [Other] stay. New [Timer] keys go after Times=1 and before the blank line, so
    // they remain in their section.
    QTest::newRow("a hand-edited file with comments survives")
        << QByteArray("; my Zelvane\n\n[position]\n; where the window was\ntop=5\nLEFT=6\n"
                      "SmallTop=7\n\n# the countdown\n[Timer]\nHours=2\nrepeat=1\nRunOnce=0\n"
                      "Times=1\n\n[Other]\nKept=yes\n")
        << QByteArray("; my Zelvane\n\n[position]\n; where the window was\ntop=200\nLEFT=300\n"
                      "SmallTop=7\n\n# the countdown\n[Timer]\nHours=2\nrepeat=1\nRunOnce=0\n"
                      "Times=1\nMinutes=0\nSeconds=0\nRunXTimes=0\nShowAlarm=1\n\n[Other]\n"
                      "Kept=yes\n[Tempo]\nMultiplier=1\nTempo=60\n");
}

void TestSettings::writtenAtClose()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    putSettings(before);
    createForm();
    // Gives a known position to save: x is written as Left=300 and y as Top=200.
    m_form->move(300, 200);
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    QCOMPARE(settingsText(), after);
    QVERIFY(m_fixture.boxTexts().isEmpty());
    // A successful close lets go of the settings. After a refused one they are still held, which
    // refusedWriteKeepsTheWindowOpen() checks.
    QVERIFY(!m_form->Settings);
    // Shown and closed again, it neither saves nor fails.
    m_form->show();
    QVERIFY(m_form->close());
    QCOMPARE(settingsText(), after);
    QVERIFY(m_fixture.boxTexts().isEmpty());
}

void TestSettings::typedTempoIsSavedAsTheBeatKeepsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("saved");
    QTest::newRow("200") << QStringLiteral("200") << 200;
    QTest::newRow("500 is saved as 300") << QStringLiteral("500") << 300;
    QTest::newRow("0 is saved as 1") << QStringLiteral("0") << 1;
    // Empty text is saved as 1, the low end of the range, and not as the 60 shown before.
    QTest::newRow("emptied: the minimum") << QString() << 1;
}

void TestSettings::typedTempoIsSavedAsTheBeatKeepsIt()
{
    QFETCH(QString, typed);
    QFETCH(int, saved);
    createForm();
    TForm1& form = *m_form;
    form.PageControl1->setCurrentWidget(form.TabSheet5);
    // Typing needs the keyboard focus, which a field has only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    SpinEdit* const field = form.tempoPage()->SpinEditTempo;
    TypeTempo(*form.tempoPage(), typed);
    // No Enter and no focus change: the field still holds the number of before.
    QVERIFY(field->hasFocus());
    // Since value() is still 60, the number saved below can only come from the typed text.
    QCOMPARE(field->value(), 60);
    // The running metronome shows the tempo it keeps for the typed text.
    form.tempoPage()->TempogenbuttonClick();
    // The tick is called directly, so the title is brought up to date without waiting for a real
    // timer.
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Tempo: %1 beats per minute").arg(saved));

    form.move(300, 200);
    QVERIFY(form.close());
    QByteArray expected = kFirstClose;
    // The line ends on both sides make this match the whole key line and leave the [Tempo] header
    // alone.
    expected.replace("\nTempo=60\n", "\nTempo=" + QByteArray::number(saved) + "\n");
    QCOMPARE(settingsText(), expected);
    QVERIFY(m_fixture.boxTexts().isEmpty());
}

void TestSettings::pagesBuiltAfterShowReadAndWriteAlike()
{
    const QByteArray file("[POSITION]\nleft=20\n[timer]\nSECONDS=9\nrunonce=0\nrePeat=1\n");
    putSettings(file);
    createFormPagesAfterShow();
    TForm1& form = *m_form;
    // The position is already applied although no page exists yet: left from the file, and the
    // default 114 for the missing Top.
    QCOMPARE(form.pos(), QPoint(20, 114));
    form.FinishCreation();
    QVERIFY(form.Created());
    QCOMPARE(form.timerPage()->SpinEdit3->value(), 9);
    QVERIFY(form.timerPage()->RadioButtonRepeat->isChecked());
    QCOMPARE(settingsText(), file);
    // A second call builds nothing more.
    SpinEdit* const seconds = form.timerPage()->SpinEdit3;
    form.FinishCreation();
    // The same pointer means that the page was kept, along with whatever the user has entered in
    // it.
    QCOMPARE(form.timerPage()->SpinEdit3, seconds);

    form.move(300, 200);
    QVERIFY(form.close());
    // The result follows the same rules as a window built in one go: old keys keep their place and
    // spelling, and missing ones are added to their own section.
    QCOMPARE(settingsText(),
        QByteArray("[POSITION]\nleft=300\nTop=200\n[timer]\nSECONDS=9\nrunonce=0\nrePeat=1\n"
                   "Hours=0\nMinutes=0\nRunXTimes=0\nTimes=1\nShowAlarm=1\n"
                   "[Tempo]\nMultiplier=1\nTempo=60\n"));
    QVERIFY(m_fixture.boxTexts().isEmpty());
}

// Without pages there are no control values to save, and writing defaults would overwrite the
// user's Hours=2. Even the new position is left out, so the file stays byte for byte the same.
void TestSettings::closedBeforeThePagesSavesNothing()
{
    putSettings("[Timer]\nHours=2\n");
    createFormPagesAfterShow();
    m_form->move(300, 200);
    QVERIFY(m_form->close());
    QCOMPARE(settingsText(), QByteArray("[Timer]\nHours=2\n"));
    // Nothing is built for a closed window.
    m_form->FinishCreation();
    QVERIFY(!m_form->timerPage());
    QVERIFY(!m_form->Created());
    QVERIFY(m_fixture.boxTexts().isEmpty());
}

void TestSettings::pageOpenedBeforeItsControlsShowsThem_data()
{
    // The index of the tab in PageControl1.
    QTest::addColumn<int>("page");
    QTest::newRow("Timer") << 0;
    QTest::newRow("Alarm") << 1;
    QTest::newRow("Stopwatch") << 2;
    QTest::newRow("Tempo") << 3;
}

void TestSettings::pageOpenedBeforeItsControlsShowsThem()
{
    // A hurried user clicks a tab while the window is still finishing: the page shows the same
    // controls as one built before the window showed, the hidden ones hidden.
    QFETCH(int, page);
    // Makes the page current first, because isVisible() is false for every control on a tab that
    // is not showing. The result holds one flag per descendant widget, in the order findChildren()
    // gives them.
    const auto shownOn = [page](TForm1& form) {
        form.PageControl1->setCurrentIndex(page);
        QList<bool> shown;
        for (const QWidget* control : form.PageControl1->widget(page)->findChildren<QWidget*>())
            shown.append(control->isVisible());
        return shown;
    };
    createForm();
    const QList<bool> expected = shownOn(*m_form);
    // Keeps the comparison from passing on an empty list or on a page with everything hidden.
    QVERIFY(expected.contains(true));
    m_form.reset();

    createFormPagesAfterShow();
    // The tab is chosen while its page has no controls yet; FinishCreation() then has to add them
    // to a page already on screen.
    m_form->PageControl1->setCurrentIndex(page);
    m_form->FinishCreation();
    // Equal lists need the same number of controls as well as the same visibility in each place.
    QCOMPARE(shownOn(*m_form), expected);
}

void TestSettings::refusedWriteKeepsTheWindowOpen()
{
    createForm();
    m_form->move(300, 200);
    // A directory at the file's path makes the write fail. It is made after createForm(), so that
    // reading at start-up is not affected.
    QVERIFY(QDir().mkdir(m_fixture.fake().settingsFile));
    QVERIFY(!m_form->close());
    QCOMPARE(m_fixture.boxTexts(),
        QStringList { QStringLiteral("Unable to write to ") + m_fixture.fake().settingsFile });
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->Settings);

    // Closing again saves everything from the first key.
    QVERIFY(QDir().rmdir(m_fixture.fake().settingsFile));
    QVERIFY(m_form->close());
    // Still only the box from the refused attempt: the second close succeeded without another.
    QCOMPARE(m_fixture.boxTexts().size(), 1);
    // The full text of a first close shows that the refused attempt did not use up any key.
    QCOMPARE(settingsText(), kFirstClose);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
