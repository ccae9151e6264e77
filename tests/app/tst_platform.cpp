/*
 * Checks when a SpinEdit reports a change or a click, and that an AppError thrown in a handler
 * ends that handler and appears in a message box. The spin edit tests drive the widget by program
 * calls, keys and mouse and record its signals. The error tests install a responder that takes the
 * title and text of each box, then throw through RunHandler or through a slot wrapped by Guarded.
 */
#include "platform/Application.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void spinEditChanges_data();
    void spinEditChanges();
    void spinEditClick();
    void errorEndsHandlerAndIsShown();
    void errorInConnectedHandler();
};

// The responder and the title are static state that outlives a test. The responders capture locals
// of the test function by reference, so they must be removed before a later test could show a box.
void TestPlatform::cleanup()
{
    MessageBoxes::setResponder({});
    TApplication::setTitle(QStringLiteral("Zelvane"));
}

void TestPlatform::spinEditChanges_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QList<int>>("changes");
    QTest::addColumn<int>("value");
    // Input: "set N" (the program), "up"/"down" (the keys), "type X" (keystrokes).
    QTest::newRow("program sets a new number")
        << 0 << QStringLiteral("set 5") << QList<int> { 5 } << 5;
    QTest::newRow("program sets the shown number")
        << 5 << QStringLiteral("set 5") << QList<int> {} << 5;
    // The limits are 0 and 23, so 40 becomes 23, and the one event reports the clamped number.
    QTest::newRow("clamped at the top")
        << 22 << QStringLiteral("set 40") << QList<int> { 23 } << 23;
    QTest::newRow("up key steps") << 0 << QStringLiteral("up") << QList<int> { 1 } << 1;
    QTest::newRow("up at the top: no wrap, no event")
        << 23 << QStringLiteral("up") << QList<int> {} << 23;
    QTest::newRow("down at the bottom: no wrap, no event")
        << 0 << QStringLiteral("down") << QList<int> {} << 0;
    QTest::newRow("typing refused") << 1 << QStringLiteral("type 2") << QList<int> {} << 1;
}

void TestPlatform::spinEditChanges()
{
    QFETCH(int, start);
    QFETCH(QString, input);
    QFETCH(QList<int>, changes);
    QFETCH(int, value);
    SpinEdit edit(nullptr, 0, 23, start);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QList<int> seen;
    // Connected after construction, so the start value is not recorded. Reading value() inside the
    // slot also shows that the new number is in place when the signal comes.
    connect(&edit, &SpinEdit::changed, this, [&] { seen << edit.value(); });

    const QString argument = input.section(QLatin1Char(' '), 1);
    if (input.startsWith(QStringLiteral("set"))) {
        edit.setValue(argument.toInt());
    } else if (input == QStringLiteral("up")) {
        QTest::keyClick(&edit, Qt::Key_Up);
    } else if (input == QStringLiteral("down")) {
        QTest::keyClick(&edit, Qt::Key_Down);
    } else if (input.startsWith(QStringLiteral("type"))) {
        // With the cursor at the end, typing 2 after 1 would make 12, which is within the limits.
        // The value staying at 1 thus means that typing itself is refused, not that the number was
        // out of range.
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, argument);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    QCOMPARE(seen, changes);
    QCOMPARE(edit.value(), value);
}

void TestPlatform::spinEditClick()
{
    SpinEdit edit(nullptr, 1, 50, 1);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy clicks(&edit, &SpinEdit::clicked);
    QSignalSpy changes(&edit, &SpinEdit::changed);
    QLineEdit* editPart = edit.findChild<QLineEdit*>();
    QVERIFY(editPart);
    // The click goes to the inner line edit, as a real one would, and the SpinEdit must still
    // report it as its own.
    QTest::mouseClick(editPart, Qt::LeftButton, {}, QPoint(3, editPart->height() / 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(changes.count(), 0);
}

void TestPlatform::errorEndsHandlerAndIsShown()
{
    QStringList shown;
    MessageBoxes::setResponder(
        [&](const QString& title, const QString& text) { shown << title << text; });
    TApplication::setTitle(QStringLiteral("Timer: 00 : 00 : 03 left"));
    bool reachedAfterError = false;
    RunHandler([&] {
        throw AppError(QStringLiteral("'x' is not a valid date and time"));
        reachedAfterError = true;
    });
    QVERIFY(!reachedAfterError);
    // The box takes the application title in force when the error occurs, here the running
    // countdown.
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
    // Qt does not support exceptions leaving a slot, so Guarded has to catch the error before it
    // gets back to the signal. Handlers derives from QObject to serve as the receiver of the
    // connection.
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

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
