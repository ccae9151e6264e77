// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/stopwatch/UnitSWLog.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

/// Opens the lap log with a click on logButton and runs inside while its modal display runs, as
/// a user's actions would. The log's result is set to Accepted first, so that a check of a
/// Rejected end means something. A failed check inside, or a watchdog after 10 s, closes the log,
/// so a test never hangs in the modal loop. Returns when the modal display has ended; false when
/// inside never ran or the watchdog had to close the log.
inline bool RunWhileLapLogShows(
    TFormSWLog* log, QPushButton* logButton, const std::function<void()>& inside)
{
    bool ranInside = false;
    bool watchdogClosed = false;
    QTimer::singleShot(0, log, [&] {
        ranInside = true;
        if (!QTest::qWaitForWindowExposed(log)) {
            log->Close();
            return;
        }
        log->setResult(QDialog::Accepted);
        inside();
        if (QTest::currentTestFailed())
            log->Close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, log, [&] {
        watchdogClosed = true;
        log->Close();
    });
    watchdog.start(std::chrono::seconds(10));
    QTest::mouseClick(logButton, Qt::LeftButton);
    return ranInside && !watchdogClosed && !log->isVisible();
}
