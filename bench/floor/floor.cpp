// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of Zelvane's stack: a bare Qt 6 Widgets window of Zelvane's size with five tabs and a
// one-second title ticker, and nothing else. Zelvane's start-up, memory and wake-ups are measured
// against it. Like Zelvane it opens on the last tab, whose title is the local date and time; the
// other tabs give a title that does not change.
//
//     zelvane_floor [page]    (0 to 4; the page in front at start, default 4)

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(303, 193);
    window.setWindowTitle(QStringLiteral("Floor"));
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 303, 193);
    for (const QString& caption : { QStringLiteral("Timer"), QStringLiteral("Alarm"),
             QStringLiteral("Stopwatch"), QStringLiteral("Tempo"), QStringLiteral("About") })
        tabs->addTab(new QWidget, caption);
    tabs->setCurrentIndex(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 4);

    QTimer ticker;
    ticker.setInterval(1000);
    QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
        const int page = tabs->currentIndex();
        if (page != 4) {
            window.setWindowTitle(QStringLiteral("Floor: ") + tabs->tabText(page));
            return;
        }
        const QLocale locale;
        const QDateTime now = QDateTime::currentDateTime();
        window.setWindowTitle(QStringLiteral("Floor : ")
            + locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(now.time(), QLocale::LongFormat));
    });
    ticker.start();
    window.show();
    return QApplication::exec();
}
