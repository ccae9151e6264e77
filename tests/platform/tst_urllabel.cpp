// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ShellOpen.h"
#include "platform/UrlLabel.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <memory>

// Drives a link label with synthetic mouse events and checks which target it opens, which colour
// it shows while held and which cursor it carries. Before each test or data row, init() replaces
// the Shell opener with one that records targets in m_opened, and cleanup() takes the window down
// and resets the opener. Tests that click get their label from showLabel(), which keeps its window
// in m_window. The slots ending in _data supply the rows for the slot of the same name.
class TestUrlLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void clickOpensTheTarget_data();
    void clickOpensTheTarget();
    void onlyALeftClickOpens_data();
    void onlyALeftClickOpens();
    void activeColourWhileTheLeftButtonIsHeld();
    void handCursorFromTheResources();

private:
    /// A link label in a window of its own, shown.
    TUrlLabel* showLabel(const QString& caption, const QString& url);

    // Owns the label too, as its parent, so a pointer from showLabel() is good only until the next
    // showLabel() or cleanup().
    std::unique_ptr<QWidget> m_window;
    QStringList m_opened;
};

void TestUrlLabel::init()
{
    // One test object serves all rows, so targets left from the row before would be counted again.
    m_opened.clear();
    Shell::setOpener([this](const QString& target) { m_opened << target; });
}

void TestUrlLabel::cleanup()
{
    m_window.reset();
    Shell::setOpener({});
}

TUrlLabel* TestUrlLabel::showLabel(const QString& caption, const QString& url)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 60);
    auto* label = new TUrlLabel(m_window.get());
    label->setText(caption);
    label->setURL(url);
    // The label covers x 10 to 129 and y 10 to 29 of the 200 by 60 window, which leaves bare
    // window for a release off the label.
    label->setGeometry(10, 10, 120, 20);
    m_window->show();
    // QVERIFY returns without a value and so cannot be used here; the null pointer makes the
    // caller's QVERIFY(label) fail instead.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return label;
}

void TestUrlLabel::clickOpensTheTarget_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("opened");
    const QString home = QStringLiteral("https://home.example.org/");
    QTest::newRow("URL") << home << QStringLiteral("Home") << QStringList { home };
    QTest::newRow("URL empty: the caption")
        << QString() << QStringLiteral("Home") << QStringList { QStringLiteral("Home") };
    QTest::newRow("URL only blanks: the caption") << QStringLiteral("   ") << QStringLiteral("Home")
                                                  << QStringList { QStringLiteral("Home") };
    // The \x01 is not white space: QString::trimmed() would leave it, so this row needs a wider
    // idea of blank.
    QTest::newRow("URL only control characters: the caption") << QStringLiteral(
        "\t\r\n\x01") << QStringLiteral("Home") << QStringList { QStringLiteral("Home") };
    // Blanks decide only whether the URL or the caption is used; the chosen text keeps its two
    // leading blanks and the trailing one.
    QTest::newRow("URL with blanks: opened as it stands")
        << QStringLiteral("  ") + home + QStringLiteral(" ") << QStringLiteral("Home")
        << QStringList { QStringLiteral("  ") + home + QStringLiteral(" ") };
    QTest::newRow("caption with blanks: opened as it stands")
        << QString() << QStringLiteral(" Home ") << QStringList { QStringLiteral(" Home ") };
    QTest::newRow("both blank: nothing opens")
        << QStringLiteral(" ") << QStringLiteral(" \t") << QStringList {};
}

void TestUrlLabel::clickOpensTheTarget()
{
    QFETCH(QString, url);
    QFETCH(QString, caption);
    QFETCH(QStringList, opened);
    TUrlLabel* label = showLabel(caption, url);
    QVERIFY(label);
    QSignalSpy clicks(label, &TUrlLabel::OnClick);
    QTest::mouseClick(label, Qt::LeftButton);
    // The click is announced whether or not anything opens.
    QCOMPARE(clicks.size(), 1);
    // Comparing the whole list also catches a target opened twice.
    QCOMPARE(m_opened, opened);
}

void TestUrlLabel::onlyALeftClickOpens_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("opens");
    QTest::newRow("left click") << QStringLiteral("left") << 1;
    QTest::newRow("right click") << QStringLiteral("right") << 0;
    QTest::newRow("middle click") << QStringLiteral("middle") << 0;
    QTest::newRow("left released off the label") << QStringLiteral("drag off") << 0;
    QTest::newRow("double-click opens once") << QStringLiteral("double") << 1;
}

void TestUrlLabel::onlyALeftClickOpens()
{
    QFETCH(QString, gesture);
    QFETCH(int, opens);
    TUrlLabel* label = showLabel(QStringLiteral("Home"), QStringLiteral("https://home/"));
    QVERIFY(label);
    // Events go to the window, not straight to the label, so Qt picks the receiver and keeps
    // sending to the pressed widget until the release.
    QWindow* window = m_window->windowHandle();
    // Geometry is in the parent's coordinates, which are the window's here: (69, 19).
    const QPoint centre = label->geometry().center();
    if (gesture == QStringLiteral("left")) {
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    } else if (gesture == QStringLiteral("right")) {
        QTest::mouseClick(window, Qt::RightButton, {}, centre);
        label->PopupMenu()->close();
    } else if (gesture == QStringLiteral("middle")) {
        QTest::mouseClick(window, Qt::MiddleButton, {}, centre);
    } else if (gesture == QStringLiteral("drag off")) {
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        QTest::mouseMove(window, QPoint(180, 50));
        // The label still receives this release, at a point beyond its right and bottom edges, and
        // must not open.
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(180, 50));
    } else {
        // Any gesture not named above lands here, so a misspelt row would run as a double-click.
        QTest::mouseDClick(window, Qt::LeftButton, {}, centre);
    }
    QCOMPARE(m_opened.size(), opens);
}

void TestUrlLabel::activeColourWhileTheLeftButtonIsHeld()
{
    TUrlLabel* label = showLabel(QStringLiteral("Home"), QStringLiteral("https://home/"));
    QVERIFY(label);
    const QColor blue(0, 0, 255);
    const QColor purple(128, 0, 128);
    QCOMPARE(label->FontColor(), blue);
    QVERIFY(label->font().underline());
    QCOMPARE(label->ActiveColor(), purple);

    // The target opens while the label is still purple; the release brings blue back.
    QColor colourWhenOpened;
    // Captures locals by reference, so it must not be called after this test returns; cleanup()
    // replaces it. The later left click runs it again, so colourWhenOpened is compared before
    // that.
    Shell::setOpener([&](const QString&) { colourWhenOpened = label->FontColor(); });
    QTest::mousePress(label, Qt::LeftButton);
    QCOMPARE(label->FontColor(), purple);
    // A new active colour does not recolour a held label.
    label->setActiveColor(Qt::green);
    QCOMPARE(label->FontColor(), purple);
    QTest::mouseRelease(label, Qt::LeftButton);
    QCOMPARE(colourWhenOpened, purple);
    QCOMPARE(label->FontColor(), blue);

    // The colour in force at the press comes back, whatever it was; the new active colour shows.
    label->setFontColor(Qt::red);
    QTest::mousePress(label, Qt::LeftButton);
    QCOMPARE(label->FontColor(), QColor(Qt::green));
    QTest::mouseRelease(label, Qt::LeftButton);
    QCOMPARE(label->FontColor(), QColor(Qt::red));

    // The other buttons leave the colour alone.
    for (Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        QTest::mousePress(label, button);
        QCOMPARE(label->FontColor(), QColor(Qt::red));
        QTest::mouseRelease(label, button);
        QCOMPARE(label->FontColor(), QColor(Qt::red));
    }
    label->PopupMenu()->close();
}

void TestUrlLabel::handCursorFromTheResources()
{
    TUrlLabel label;
    const QCursor cursor = label.cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(5, 0));
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    QCOMPARE(bitmap.size(), QSize(32, 32));
    QCOMPARE(mask.size(), QSize(32, 32));
    // The hot spot is the finger tip: drawn, and opaque.
    QCOMPARE(bitmap.pixelIndex(5, 0), 1);
    QCOMPARE(mask.pixelIndex(5, 0), 1);
    // A mask that is set everywhere would pass the check at the finger tip, but not this one at
    // the transparent corner.
    QCOMPARE(mask.pixelIndex(0, 0), 0);
}

// Widgets need a QApplication, which this macro creates and QTEST_GUILESS_MAIN does not.
QTEST_MAIN(TestUrlLabel)
#include "tst_urllabel.moc"
