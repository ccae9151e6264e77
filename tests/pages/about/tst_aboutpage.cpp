// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/about/AboutPage.h"
#include "platform/ShellOpen.h"
#include "platform/UrlLabel.h"
#include "tests/support/FakeTickSource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <memory>

/// The About page alone, on a sheet of its own.
class TestAboutPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each test function, so no row
    // sees the page or the opened links of another.
    void init();
    void cleanup();
    void linksOpenAndCopy_data();
    void linksOpenAndCopy();
    void statusTextIsTheDateAndTimeNow_data();
    void statusTextIsTheDateAndTimeNow();

private:
    // Declared before the page so that it is destroyed after it.
    FakeTickSource m_ticks;
    std::unique_ptr<QWidget> m_sheet;
    std::unique_ptr<AboutPage> m_page;
    QStringList m_opened;
};

void TestAboutPage::init()
{
    m_opened.clear();
    // Links are recorded here instead of being launched. The lambda captures this, so cleanup has
    // to replace it.
    Shell::setOpener([this](const QString& target) { m_opened << target; });
    m_sheet = std::make_unique<QWidget>();
    m_sheet->resize(297, 169);
    m_page = std::make_unique<AboutPage>(m_sheet.get(), m_ticks);
}

void TestAboutPage::cleanup()
{
    // The page's labels sit in the sheet's widget tree and a QWidget deletes its children, so the
    // page goes while the sheet still exists.
    m_page.reset();
    m_sheet.reset();
    Shell::setOpener({});
}

void TestAboutPage::linksOpenAndCopy_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("copied");
    QTest::newRow("home page") << QStringLiteral("HomePageLabel")
                               << QStringLiteral("https://zelvane.example.org/")
                               << QStringLiteral("https://zelvane.example.org/")
                               << QStringLiteral("Zelvane Home Page");
    QTest::newRow("mail: the caption is copied, not the address")
        << QStringLiteral("MailLabel") << QStringLiteral("mailto:zelvane@example.org")
        << QStringLiteral("zelvane@example.org") << QStringLiteral("E-mail us");
}

void TestAboutPage::linksOpenAndCopy()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QFETCH(QString, hint);
    QFETCH(QString, copied);
    m_sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    QCOMPARE(m_page->Label6->text(), QStringLiteral("Zelvane 1.02"));
    // Any name other than MailLabel selects the home page label, so a row for a third link needs
    // its own branch here.
    TUrlLabel* label
        = link == QStringLiteral("MailLabel") ? m_page->MailLabel : m_page->HomePageLabel;
    QCOMPARE(label->parentWidget(), m_page->WebinfoPanel);
    QVERIFY(label->isVisible());
    QCOMPARE(label->toolTip(), hint);

    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(m_opened, QStringList { opened });

    // A right-button press from the desktop opens the menu with its one item.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The press goes to the native window, where Qt derives the context menu event from it. The
    // position is therefore mapped to sheet coordinates, and the window handle exists only once
    // the sheet has been shown.
    QTest::mousePress(m_sheet->windowHandle(), Qt::RightButton, {},
        label->mapTo(m_sheet.get(), label->rect().center()));
    QTRY_VERIFY(label->PopupMenu()->isVisible());
    QCOMPARE(label->PopupMenu()->actions().size(), 1);
    QAction* copy = label->PopupMenu()->actions().first();
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    copy->trigger();
    label->PopupMenu()->close();
    // The clipboard held "before" until the action ran, so a match proves that Copy wrote the
    // caption.
    QCOMPARE(QApplication::clipboard()->text(), copied);
    // Still the one link from the left click: neither the right press nor Copy opened another.
    QCOMPARE(m_opened.size(), 1);
}

void TestAboutPage::statusTextIsTheDateAndTimeNow_data()
{
    // A day count whose fraction is the time of day: in 46376.75 the .75 is 18 of 24 hours, hence
    // 18:00:00.
    QTest::addColumn<double>("now");
    QTest::addColumn<QString>("title");
    // The date-time text of the alarm files, in the C locale of the tests.
    QTest::newRow("afternoon") << 46376.75 << QStringLiteral("Zelvane : 20 Dec 2026 18:00:00");
    QTest::newRow("midnight: the date alone") << 46377.0 << QStringLiteral("Zelvane : 21 Dec 2026");
}

void TestAboutPage::statusTextIsTheDateAndTimeNow()
{
    QFETCH(double, now);
    QFETCH(QString, title);
    m_ticks.setNow(now);
    QCOMPARE(m_page->StatusText(), title);
    // Read anew each time: the clock moves on.
    m_ticks.setNow(now + 1.0);
    // A whole day later the text must differ even where it shows the date alone: 46377.0 becomes
    // 46378.0, the next date.
    QVERIFY(m_page->StatusText() != title);
}

// Widgets and the clipboard need the QApplication that this macro creates.
QTEST_MAIN(TestAboutPage)
#include "tst_aboutpage.moc"
