// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/FirstFrame.h"
#include "platform/MessageBox.h"
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <memory>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void spinEditChanges_data();
    void spinEditChanges();
    void spinEditClick_data();
    void spinEditClick();
    void errorEndsHandlerAndIsShown();
    void errorInConnectedHandler();
    void reportOfNoHandlerWaitsForTheHandlersToEnd();
    void afterFirstFrameRunsOnceWhenShown();
    void afterFirstFrameWithoutAFrame();
};

void TestPlatform::cleanup()
{
    // Qt Test calls this after every test function and every data row, also a failed one. The
    // responders capture locals of the test by reference, so one left in place would write to
    // variables that are gone.
    MessageBoxes::setResponder({});
    TApplication::setTitle(QStringLiteral("Zelvane"));
}

void TestPlatform::spinEditChanges_data()
{
    QTest::addColumn<bool>("typeable");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QList<int>>("changes");
    QTest::addColumn<int>("value");
    // A stepped edit has the range 0 to 23, a typeable one 1 to 300. Input: "set N" (the
    // program), "up"/"down"/"pageup"/"pagedown" (the keys), "ctrl-wheel" (one notch up with Ctrl
    // held), "type X" (keystrokes after the text, then Enter), "retype X" (all of the text
    // replaced by keystrokes, then Enter). The changes are the numbers shown at each event.
    QTest::newRow("program sets a new number")
        << false << 0 << QStringLiteral("set 5") << QList<int> { 5 } << 5;
    QTest::newRow("program sets the shown number")
        << false << 5 << QStringLiteral("set 5") << QList<int> {} << 5;
    // 40 is brought down to 23 before the change is announced, so there is one event and it
    // already shows 23.
    QTest::newRow("clamped at the top")
        << false << 22 << QStringLiteral("set 40") << QList<int> { 23 } << 23;
    QTest::newRow("up key steps") << false << 0 << QStringLiteral("up") << QList<int> { 1 } << 1;
    QTest::newRow("up at the top: no wrap, no event")
        << false << 23 << QStringLiteral("up") << QList<int> {} << 23;
    QTest::newRow("down at the bottom: no wrap, no event")
        << false << 0 << QStringLiteral("down") << QList<int> {} << 0;
    // A plain QSpinBox moves ten steps on Page Up and Page Down, and on a wheel notch with Ctrl
    // held. These rows pin a single step instead.
    QTest::newRow("page up steps by 1")
        << false << 5 << QStringLiteral("pageup") << QList<int> { 6 } << 6;
    QTest::newRow("page down steps by 1")
        << false << 5 << QStringLiteral("pagedown") << QList<int> { 4 } << 4;
    QTest::newRow("page up at the top: no wrap, no event")
        << false << 23 << QStringLiteral("pageup") << QList<int> {} << 23;
    QTest::newRow("ctrl+wheel steps by 1")
        << false << 5 << QStringLiteral("ctrl-wheel") << QList<int> { 6 } << 6;
    QTest::newRow("typing refused") << false << 1 << QStringLiteral("type 2") << QList<int> {} << 1;
    QTest::newRow("typeable: a number in range")
        << true << 6 << QStringLiteral("type 0") << QList<int> { 60 } << 60;
    // Typing 0 after 50 shows 500, which is announced although it is above 300. Enter then brings
    // it to 300, which is a second event.
    QTest::newRow("typeable: above the range, read as typed, then the top")
        << true << 50 << QStringLiteral("type 0") << QList<int> { 500, 300 } << 300;
    QTest::newRow("typeable: zero, then the bottom")
        << true << 6 << QStringLiteral("retype 0") << QList<int> { 0, 1 } << 1;
    // Three events: the "-" alone reads as the minimum 1, the 7 makes it -7, and Enter brings it
    // back to 1.
    QTest::newRow("typeable: negative, then the bottom")
        << true << 6 << QStringLiteral("retype -7") << QList<int> { 1, -7, 1 } << 1;
    // The sign changes the number from 6 to 1. Enter then settles on the same 1, so no second
    // event follows.
    QTest::newRow("typeable: a lone sign reads as the minimum")
        << true << 6 << QStringLiteral("retype +") << QList<int> { 1 } << 1;
    QTest::newRow("typeable: letters refused")
        << true << 6 << QStringLiteral("type x") << QList<int> {} << 6;
    QTest::newRow("typeable: page up steps by 1")
        << true << 6 << QStringLiteral("pageup") << QList<int> { 7 } << 7;
}

void TestPlatform::spinEditChanges()
{
    QFETCH(bool, typeable);
    QFETCH(int, start);
    QFETCH(QString, input);
    QFETCH(QList<int>, changes);
    QFETCH(int, value);
    SpinEdit edit(nullptr, typeable ? 1 : 0, typeable ? 300 : 23, start);
    edit.setTypeable(typeable);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QList<int> seen;
    // Connected only after the edit is set up and shown, so the list holds just what the input
    // causes. The number is read inside the handler, because a passing one such as 500 is gone by
    // the end.
    connect(&edit, &SpinEdit::changed, this, [&] { seen << edit.shownNumber(); });

    // All after the first space: "retype -7" gives "-7", while "up" gives nothing.
    const QString argument = input.section(QLatin1Char(' '), 1);
    if (input.startsWith(QStringLiteral("set"))) {
        edit.setValue(argument.toInt());
    } else if (input == QStringLiteral("up")) {
        QTest::keyClick(&edit, Qt::Key_Up);
    } else if (input == QStringLiteral("down")) {
        QTest::keyClick(&edit, Qt::Key_Down);
    } else if (input == QStringLiteral("pageup")) {
        QTest::keyClick(&edit, Qt::Key_PageUp);
    } else if (input == QStringLiteral("pagedown")) {
        QTest::keyClick(&edit, Qt::Key_PageDown);
    } else if (input == QStringLiteral("ctrl-wheel")) {
        const QPointF centre(edit.width() / 2.0, edit.height() / 2.0);
        // An angle delta of 120 is one notch of a common wheel, and positive means away from the
        // user, so up.
        QWheelEvent wheel(centre, edit.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &wheel);
    } else {
        // End drops any selection and puts the cursor behind the text, so typing 0 after 6 gives
        // 60. Ctrl+A selects all of it, so the first keystroke replaces the old number.
        QTest::keyClick(&edit, input.startsWith(QStringLiteral("retype")) ? Qt::Key_A : Qt::Key_End,
            input.startsWith(QStringLiteral("retype")) ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(&edit, argument);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    QCOMPARE(seen, changes);
    // After the input has settled, the stored value and the number on show must agree again, even
    // where they could differ during typing.
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.shownNumber(), value);
}

void TestPlatform::spinEditClick_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left button clicks") << Qt::LeftButton << 1;
    QTest::newRow("right button does not") << Qt::RightButton << 0;
    QTest::newRow("middle button does not") << Qt::MiddleButton << 0;
}

void TestPlatform::spinEditClick()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, clicks);
    SpinEdit edit(nullptr, 1, 50, 1);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy clickSpy(&edit, &SpinEdit::clicked);
    QSignalSpy changes(&edit, &SpinEdit::changed);
    // Under a real pointer the press lands on the inner line edit, not on the spin edit around it,
    // so the test sends it there.
    QLineEdit* editPart = edit.findChild<QLineEdit*>();
    QVERIFY(editPart);
    QTest::mousePress(editPart, button, {}, QPoint(3, editPart->height() / 2));
    // The click is due at the press. The same count after the release shows that letting go adds
    // no second one.
    QCOMPARE(clickSpy.count(), clicks);
    QTest::mouseRelease(editPart, button, {}, QPoint(3, editPart->height() / 2));
    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(changes.count(), 0);
}

void TestPlatform::errorEndsHandlerAndIsShown()
{
    QStringList shown;
    // Records each message as two entries, title then text, which is the order the comparison
    // below relies on.
    MessageBoxes::setResponder(
        [&](const QString& title, const QString& text) { shown << title << text; });
    TApplication::setTitle(QStringLiteral("Timer: 00 : 00 : 03 left"));
    bool reachedAfterError = false;
    // The error must stop inside RunHandler: if it came through, it would leave the test function
    // as well. The assignment after the throw is there to show that the rest of the handler is
    // skipped.
    RunHandler([&] {
        throw AppError(QStringLiteral("'x' is not a valid date and time"));
        reachedAfterError = true;
    });
    QVERIFY(!reachedAfterError);
    QCOMPARE(shown,
        (QStringList { QStringLiteral("Timer: 00 : 00 : 03 left"),
            QStringLiteral("'x' is not a valid date and time") }));
}

void TestPlatform::errorInConnectedHandler()
{
    struct Handlers : QObject
    {
        int runs = 0;
        void Click()
        {
            ++runs;
            throw AppError(QStringLiteral("Unable to write"));
        }
    } handlers;
    QStringList shown;
    MessageBoxes::setResponder([&](const QString&, const QString& text) { shown << text; });
    QPushButton button(QStringLiteral("Go"));
    // Qt does not support exceptions passing out of a slot into its signal code, so the wrapper
    // has to catch them before they get there.
    connect(&button, &QPushButton::clicked, &handlers, Guarded(&handlers, &Handlers::Click));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The program keeps running: each click runs the handler again and shows its error.
    QCOMPARE(handlers.runs, 2);
    QCOMPARE(shown,
        (QStringList { QStringLiteral("Unable to write"), QStringLiteral("Unable to write") }));
}

void TestPlatform::reportOfNoHandlerWaitsForTheHandlersToEnd()
{
    QStringList shown;
    MessageBoxes::setResponder([&](const QString&, const QString& text) {
        shown << text;
        // A report that comes while a box shows waits for it too, rather than open one on top.
        if (text == QStringLiteral("first"))
            ShowWhenNoHandlerRuns([] { return std::optional<QString>(QStringLiteral("third")); });
    });
    // None running: shown at once.
    ShowWhenNoHandlerRuns([] { return std::optional<QString>(QStringLiteral("first")); });
    QCOMPARE(shown, (QStringList { QStringLiteral("first"), QStringLiteral("third") }));

    // One that comes in the middle of a handler's steps (inside an alert of it) is shown after
    // the outermost handler and its own error, if it still stands then.
    shown.clear();
    bool stands = true;
    RunHandler([&] {
        RunHandler([&] {
            ShowWhenNoHandlerRuns([&] {
                return stands ? std::optional<QString>(QStringLiteral("late")) : std::nullopt;
            });
            ShowWhenNoHandlerRuns([] { return std::optional<QString>(QStringLiteral("second")); });
            QCOMPARE(shown, QStringList {});
        });
        QCOMPARE(shown, QStringList {});
        throw AppError(QStringLiteral("the handler's own"));
    });
    QCOMPARE(shown,
        (QStringList { QStringLiteral("the handler's own"), QStringLiteral("late"),
            QStringLiteral("second") }));

    // One that no longer stands when its turn comes is not shown.
    shown.clear();
    RunHandler([&] {
        ShowWhenNoHandlerRuns(
            [&] { return stands ? std::optional<QString>(QStringLiteral("late")) : std::nullopt; });
        stands = false;
    });
    QCOMPARE(shown, QStringList {});
}

void TestPlatform::afterFirstFrameRunsOnceWhenShown()
{
    QWidget window;
    window.show();
    int runs = 0;
    bool drawnFirst = false;
    AfterFirstFrame(
        &window,
        [&] {
            ++runs;
            // Taken while the work runs, since the window would be exposed by the time of a later
            // check anyway.
            drawnFirst = window.windowHandle()->isExposed();
        },
        60000);
    QCOMPARE(runs, 0); // never at once
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000); // at the frame, long before the fallback
    QVERIFY(drawnFirst);

    // Exposed once more, after a hide: the work is not run again. What that expose queued runs
    // before a call queued behind it.
    window.hide();
    // Waits until the hide has taken effect. Otherwise the wait after the next show could be met
    // by the old exposed state, and no second expose would be tested.
    QTRY_VERIFY(!window.windowHandle()->isExposed());
    window.show();
    QTRY_VERIFY(window.windowHandle()->isExposed());
    bool queueDrained = false;
    QMetaObject::invokeMethod(
        &window, [&] { queueDrained = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(queueDrained);
    QCOMPARE(runs, 1);
}

void TestPlatform::afterFirstFrameWithoutAFrame()
{
    // A window that never shows gets the work after the fallback time, and never sooner,
    // however late the event loop comes round.
    QWidget hidden;
    int runs = 0;
    QElapsedTimer sinceCall;
    // Started before the call, so the measured time covers the whole fallback period and can't
    // come out shorter than it.
    sinceCall.start();
    qint64 ranAfterMs = -1;
    AfterFirstFrame(
        &hidden,
        [&] {
            ++runs;
            ranAfterMs = sinceCall.elapsed();
        },
        50);
    QTRY_COMPARE(runs, 1);
    QVERIFY2(ranAfterMs >= 50, qPrintable(QStringLiteral("ran after %1 ms").arg(ranAfterMs)));

    // One destroyed first never gets it, not even once a timer started after its fallback
    // timer, for five times as long, has fired.
    auto gone = std::make_unique<QWidget>();
    AfterFirstFrame(
        gone.get(), [&] { ++runs; }, 20);
    // Destroys the window while its 20 ms fallback is still pending. The count stays at the 1 left
    // by the first window.
    gone.reset();
    bool later = false;
    QTimer::singleShot(100, Qt::PreciseTimer, this, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(runs, 1);
}

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
