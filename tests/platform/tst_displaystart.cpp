// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DisplayStart.h"

#include <QHash>
#include <QTest>

using Environment = QHash<QByteArray, QByteArray>;
// Lets QTest::addColumn and QFETCH carry a whole Environment as one column of the table.
Q_DECLARE_METATYPE(Environment)

class TestDisplayStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void platformGoesBeforeTheUsersArguments();
};

void TestDisplayStart::choice_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<bool>("platformOption");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("platform");

    // A default-constructed QByteArray means that no platform is named. It goes with found as
    // false and as true, so the two results have to be checked separately.
    const QByteArray qtChooses;
    QTest::newRow("nothing") << Environment {} << false << false << qtChooses;
    // The session type names no display to connect to, so found stays false. Together with
    // DISPLAY, two rows further on, it does count and gives "xcb;wayland".
    QTest::newRow("Wayland session type alone")
        << Environment { { "XDG_SESSION_TYPE", "wayland" } } << false << false << qtChooses;
    QTest::newRow("X session") << Environment { { "DISPLAY", ":0" } } << false << true << qtChooses;
    QTest::newRow("Wayland with XWayland")
        << Environment { { "DISPLAY", ":0" }, { "WAYLAND_DISPLAY", "wayland-0" } } << false << true
        << QByteArray("xcb;wayland");
    QTest::newRow("Wayland session type with X")
        << Environment { { "DISPLAY", ":0" }, { "XDG_SESSION_TYPE", "wayland" } } << false << true
        << QByteArray("xcb;wayland");
    QTest::newRow("Wayland only") << Environment { { "WAYLAND_DISPLAY", "wayland-0" } } << false
                                  << true << QByteArray("wayland");
    QTest::newRow("socket from the compositor")
        << Environment { { "WAYLAND_SOCKET", "3" } } << false << true << QByteArray("wayland");
    // The user's own choice counts as found even though no display variable is set, and platform
    // stays empty.
    QTest::newRow("user's QT_QPA_PLATFORM, no display")
        << Environment { { "QT_QPA_PLATFORM", "offscreen" } } << false << true << qtChooses;
    QTest::newRow("user's QT_QPA_PLATFORM on Wayland with X") << Environment {
        { "QT_QPA_PLATFORM", "wayland" }, { "DISPLAY", ":0" }, { "WAYLAND_DISPLAY", "wayland-0" }
    } << false << true << qtChooses;
    // The environment is that of the "Wayland with XWayland" row, so only platformOption turns
    // "xcb;wayland" into an empty platform.
    QTest::newRow("user's -platform on Wayland with X")
        << Environment { { "DISPLAY", ":0" }, { "WAYLAND_DISPLAY", "wayland-0" } } << true << true
        << qtChooses;
}

void TestDisplayStart::choice()
{
    QFETCH(Environment, environment);
    QFETCH(bool, platformOption);
    QFETCH(bool, found);
    QFETCH(QByteArray, platform);

    // The lookup answers from the row's hash instead of the process environment. A variable the
    // row leaves out comes back as a null QByteArray.
    const DisplayChoice choice
        = ChooseDisplay([&](const char* name) { return environment.value(name); }, platformOption);
    QCOMPARE(choice.found, found);
    QCOMPARE(choice.platform, platform);
}

void TestDisplayStart::platformGoesBeforeTheUsersArguments()
{
    // An argv array holds pointers to writable char, which string literals can't give. These byte
    // arrays own the text and live to the end of the function, so the pointers stay valid.
    QByteArray program("zelvane"), style("-style"), fusion("fusion"), platform("-platform"),
        longPlatform("--platform");
    // The count passed with each array is 3: the closing nullptr is not an argument.
    char* withStyle[] = { program.data(), style.data(), fusion.data(), nullptr };
    QVERIFY(!HasPlatformOption(3, withStyle));
    char* withPlatform[] = { program.data(), platform.data(), fusion.data(), nullptr };
    QVERIFY(HasPlatformOption(3, withPlatform));
    char* withLongPlatform[] = { program.data(), longPlatform.data(), fusion.data(), nullptr };
    QVERIFY(HasPlatformOption(3, withLongPlatform));

    // Two arguments are put in after the program name: 3 + 2 = 5, with the user's "-style" moving
    // from index 1 to index 3.
    StartupArguments arguments(3, withStyle, "xcb;wayland");
    QCOMPARE(arguments.count(), 5);
    const QList<QByteArray> expected { "zelvane", "-platform", "xcb;wayland", "-style", "fusion" };
    for (int i = 0; i < arguments.count(); ++i)
        QCOMPARE(QByteArray(arguments.values()[i]), expected[i]);
    // The slot just past the count holds nullptr, as argv[argc] does.
    QCOMPARE(arguments.values()[5], nullptr);

    // With an empty platform nothing is inserted, so the count stays 3 and "-style" keeps index 1.
    StartupArguments unchanged(3, withStyle, {});
    QCOMPARE(unchanged.count(), 3);
    QCOMPARE(QByteArray(unchanged.values()[1]), QByteArray("-style"));
}

// No application object is created, so the test needs no display of its own.
QTEST_APPLESS_MAIN(TestDisplayStart)
#include "tst_displaystart.moc"
