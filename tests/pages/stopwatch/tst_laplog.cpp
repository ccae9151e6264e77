// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/stopwatch/StopwatchPage.h"
#include "pages/stopwatch/UnitSWLog.h"
#include "platform/MouseDownButton.h"
#include "tests/support/FakePageHost.h"
#include "tests/support/FakeTickSource.h"
#include "tests/support/LapLogShown.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

/// The lap log window of a Stopwatch page alone, whose sheet stands for the main window.
class TestLapLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void madeOnceWhenFirstAsked();
    void opensModallyOverTheMainWindowEveryTime();
    void rowsFollowTheTable_data();
    void rowsFollowTheTable();
    void refreshRunsWhileItShows();
    void pageClosesIt();
    void copiesLapRows_data();
    void copiesLapRows();

private:
    /// Clicks Log and runs inside while the log shows modally; inside closes it, or something it
    /// starts does. A failure inside, or a log still open after 10 s, closes it. The result is
    /// set to accepted before inside runs, so that only the way the log closes sets it.
    void whileLogShows(const std::function<void()>& inside);
    void startStopwatch();
    void lapAfter(std::uint32_t milliseconds);
    void clickOK();

    std::unique_ptr<FakeTickSource> m_ticks;
    std::unique_ptr<FakePageHost> m_host;
    /// The window's page, without the tab row; a window of its own.
    std::unique_ptr<QWidget> m_sheet;
    std::unique_ptr<StopwatchPage> m_page;
    /// The page's lap log window.
    TFormSWLog* m_log = nullptr;
};

void TestLapLog::init()
{
    m_ticks = std::make_unique<FakeTickSource>();
    m_host = std::make_unique<FakePageHost>();
    m_sheet = std::make_unique<QWidget>();
    m_sheet->resize(303, 193);
    m_page = std::make_unique<StopwatchPage>(m_sheet.get(), *m_host, *m_ticks);
    // As the program starts: the log after the main window, hidden.
    m_log = m_page->LapLogWindow();
    m_sheet->move(186, 114);
    m_sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    QVERIFY(!m_log->isVisible());
}

void TestLapLog::cleanup()
{
    // Nothing the log does asks anything of the window.
    const QStringList requests = m_host ? m_host->requests : QStringList();
    m_log = nullptr;
    m_page.reset();
    m_sheet.reset();
    m_host.reset();
    m_ticks.reset();
    QCOMPARE(requests, QStringList());
}

void TestLapLog::whileLogShows(const std::function<void()>& inside)
{
    QVERIFY(RunWhileLapLogShows(m_log, m_page->SWLog, inside));
    QVERIFY(!m_page->LapLogVisible());
}

void TestLapLog::startStopwatch()
{
    QTest::mousePress(m_page->SWStart, Qt::LeftButton);
    QTest::mouseRelease(m_page->SWStart, Qt::LeftButton);
    QCOMPARE(m_page->SWStart->text(), QStringLiteral("Stop"));
}

void TestLapLog::lapAfter(std::uint32_t milliseconds)
{
    m_ticks->advance(milliseconds);
    QTest::mousePress(m_page->SWLap, Qt::LeftButton);
    QTest::mouseRelease(m_page->SWLap, Qt::LeftButton);
}

void TestLapLog::clickOK()
{
    QTest::mouseClick(m_log->OKButton, Qt::LeftButton);
}

void TestLapLog::madeOnceWhenFirstAsked()
{
    // A page of its own, whose log has not been asked for.
    QWidget sheet;
    QFont face = sheet.font();
    face.setPointSize(face.pointSize() + 3);
    sheet.setFont(face);
    StopwatchPage page(&sheet, *m_host, *m_ticks);
    QVERIFY(!sheet.findChild<TFormSWLog*>());
    QVERIFY(!page.LapLogVisible());
    page.CloseLapLog();
    QVERIFY(!sheet.findChild<TFormSWLog*>());

    TFormSWLog* log = page.LapLogWindow();
    QCOMPARE(log->parentWidget(), &sheet);
    QVERIFY(log->isWindow());
    QVERIFY(!log->isVisible());
    // A window takes no font from its parent; the log is given the main window's.
    QCOMPARE(log->font(), face);
    QCOMPARE(page.LapLogWindow(), log);
    QCOMPARE(sheet.findChildren<TFormSWLog*>().size(), 1);
}

void TestLapLog::opensModallyOverTheMainWindowEveryTime()
{
    const QStringList header { QStringLiteral("Lap"), QStringLiteral("Total"),
        QStringLiteral("Laptime"), QStringLiteral("Average") };
    whileLogShows([&] {
        QCOMPARE(m_log->windowTitle(), QStringLiteral("Zelvane Stopwatch Lap Log"));
        QCOMPARE(m_log->size(), QSize(283, 186));
        QCOMPARE(m_log->frameGeometry().topLeft(), QPoint(194, 116));
        QVERIFY(m_page->LapLogVisible());
        // Before any lap: the header and seven empty rows, the header also in the table.
        QCOMPARE(m_log->SGLog->RowCount(), 8);
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(m_log->SGLog->Cell(column, 0), header.at(column));
            QCOMPARE(m_page->LapLog.cell(column, 0), header.at(column));
            for (int row = 1; row < 8; ++row)
                QVERIFY(m_log->SGLog->Cell(column, row).isEmpty());
        }
        // The main window takes no input meanwhile: a press from the desktop on Start is
        // refused.
        QCOMPARE(QApplication::activeModalWidget(), m_log);
        const QPoint start
            = m_page->SWStart->mapTo(m_sheet.get(), m_page->SWStart->rect().center());
        QTest::mousePress(m_sheet->windowHandle(), Qt::LeftButton, {}, start);
        QTest::mouseRelease(m_sheet->windowHandle(), Qt::LeftButton, {}, start);
        QCOMPARE(m_page->SWStart->text(), QStringLiteral("Start"));
        m_log->move(500, 400);
        clickOK();
    });
    QCOMPARE(m_log->result(), int(QDialog::Rejected));
    // Closed, the log no longer holds the main window's input.
    const QPoint start = m_page->SWStart->mapTo(m_sheet.get(), m_page->SWStart->rect().center());
    QTest::mousePress(m_sheet->windowHandle(), Qt::LeftButton, {}, start);
    QCOMPARE(m_page->SWStart->text(), QStringLiteral("Stop"));
    QTest::mouseRelease(m_sheet->windowHandle(), Qt::LeftButton, {}, start);

    // Wherever the log was left, it opens again at the main window's corner.
    m_sheet->move(300, 250);
    whileLogShows([&] {
        QCOMPARE(m_log->frameGeometry().topLeft(), QPoint(308, 252));
        clickOK();
    });
}

void TestLapLog::rowsFollowTheTable_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastRow");
    QTest::addColumn<bool>("scrolls");
    // One lap a second, the third after 1500 ms.
    QTest::newRow("one lap") << 1 << 8 << QStringLiteral("1\t00:00:01:00\t00:00:01:00\t00:00:01:00")
                             << false;
    QTest::newRow("seven laps fill the rows")
        << 7 << 8 << QStringLiteral("7\t00:00:07:50\t00:00:01:00\t00:00:01:07") << false;
    QTest::newRow("the eighth lap adds a row")
        << 8 << 9 << QStringLiteral("8\t00:00:08:50\t00:00:01:00\t00:00:01:06") << true;
    QTest::newRow("10 laps give 11 rows")
        << 10 << 11 << QStringLiteral("10\t00:00:10:50\t00:00:01:00\t00:00:01:05") << true;
}

void TestLapLog::rowsFollowTheTable()
{
    QFETCH(int, laps);
    QFETCH(int, rows);
    QFETCH(QString, lastRow);
    QFETCH(bool, scrolls);
    startStopwatch();
    for (int lap = 1; lap <= laps; ++lap)
        lapAfter(lap == 3 ? 1500 : 1000);

    LapLogGrid* grid = m_log->SGLog;
    whileLogShows([&] {
        QCOMPARE(grid->RowCount(), rows);
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << grid->Cell(column, laps);
        QCOMPARE(cells.join(QLatin1Char('\t')), lastRow);
        for (int row = laps + 1; row < rows; ++row)
            QVERIFY(grid->Cell(0, row).isEmpty());
        // The scroll bar reaches the last lap, and only a vertical one is there.
        QCOMPARE(grid->verticalScrollBar()->isVisible(), scrolls);
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        const QRect last = grid->visualRect(grid->model()->index(rows - 2, 3));
        QVERIFY2(grid->viewport()->rect().contains(last), "the last row can be scrolled to");
        clickOK();
    });

    // Reset empties every row and gives the seven empty rows back; the header stays.
    QTest::mouseClick(m_page->SWReset, Qt::LeftButton);
    whileLogShows([&] {
        QCOMPARE(grid->RowCount(), 8);
        QCOMPARE(grid->Cell(0, 0), QStringLiteral("Lap"));
        for (int row = 1; row < 8; ++row)
            for (int column = 0; column < 4; ++column)
                QVERIFY(grid->Cell(column, row).isEmpty());
        clickOK();
    });
}

void TestLapLog::refreshRunsWhileItShows()
{
    // A running stopwatch with a lap in the log.
    startStopwatch();
    lapAfter(1200);

    whileLogShows([&] {
        // The stopwatch refresh is a message-loop timer: the log's modal loop runs it.
        m_ticks->advance(1300);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->CurrentTime->text(), QStringLiteral("00:00:02:50"), 5000);
        QCOMPARE(m_page->CurrentLap->text(), QStringLiteral("00:00:01:30"));
        QCOMPARE(m_log->SGLog->Cell(1, 1), QStringLiteral("00:00:01:20"));
        QVERIFY(m_log->isVisible());
        clickOK();
    });
    QCOMPARE(m_page->SWStart->text(), QStringLiteral("Stop"));
    QVERIFY(m_page->SWTimer->isActive());
}

void TestLapLog::pageClosesIt()
{
    startStopwatch();
    lapAfter(1000);
    // As the window has it closed when an alert comes: the modal display ends, cancelled, and
    // the laps stay.
    whileLogShows([&] { m_page->CloseLapLog(); });
    QCOMPARE(m_log->result(), int(QDialog::Rejected));
    QCOMPARE(m_page->LapLog.cell(0, 1), QStringLiteral("1"));
    whileLogShows([&] {
        QCOMPARE(m_log->SGLog->Cell(0, 1), QStringLiteral("1"));
        clickOK();
    });
}

void TestLapLog::copiesLapRows_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("expected");
    const QString header = QStringLiteral("Lap\tTotal\tLaptime\tAverage\n");
    const QString laps = header
        + QStringLiteral("1\t00:00:01:00\t00:00:01:00\t00:00:01:00\n"
                         "2\t00:00:02:00\t00:00:01:00\t00:00:01:00\n"
                         "3\t00:00:03:50\t00:00:01:50\t00:00:01:16\n");
    QTest::newRow("Ctrl+C") << 3 << false << laps;
    QTest::newRow("menu Copy") << 3 << true << laps;
    QTest::newRow("no laps: the header alone") << 0 << false << header;
    QString many = header;
    for (int lap = 1; lap <= 9; ++lap)
        many += QStringLiteral("%1\t00:00:0%1:00\t00:00:01:00\t00:00:01:00\n").arg(lap);
    QTest::newRow("more laps than rows show") << 9 << true << many;
}

void TestLapLog::copiesLapRows()
{
    QFETCH(int, laps);
    QFETCH(bool, fromMenu);
    QFETCH(QString, expected);
    startStopwatch();
    for (int lap = 1; lap <= laps; ++lap)
        lapAfter(lap == 3 && laps == 3 ? 1500 : 1000);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    LapLogGrid* grid = m_log->SGLog;
    whileLogShows([&] {
        if (fromMenu) {
            // A right-button press on the grid opens its menu with the one item "Copy".
            QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(100, 60),
                grid->viewport()->mapToGlobal(QPoint(100, 60)));
            QApplication::sendEvent(grid->viewport(), &press);
            QTRY_VERIFY(grid->PopupMenu()->isVisible());
            QCOMPARE(grid->PopupMenu()->actions().size(), 1);
            QAction* copy = grid->PopupMenu()->actions().first();
            QCOMPARE(copy->text(), QStringLiteral("Copy"));
            copy->trigger();
            grid->PopupMenu()->close();
        } else {
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        }
        QCOMPARE(QApplication::clipboard()->text(), expected);
        clickOK();
    });
}

QTEST_MAIN(TestLapLog)
#include "tst_laplog.moc"
