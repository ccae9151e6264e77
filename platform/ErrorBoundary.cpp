// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ErrorBoundary.h"

#include "platform/ApplicationTitle.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <deque>

namespace {

/// The handlers running on this thread, and the reports waiting for the last to end.
thread_local int t_running = 0;
thread_local std::deque<std::function<std::optional<QString>()>> t_waiting;

} // namespace

QString ErrorText(const AppError& error)
{
    if (!error.sourceText())
        return error.message();
    QString text = AppError::Fill(
        QCoreApplication::translate(AppError::Context, error.sourceText()), error.arguments());
    if (error.reasonText()) {
        text += QLatin1Char('\n')
            + AppError::Fill(QCoreApplication::translate(AppError::Context, error.reasonText()),
                error.reasonArguments());
    }
    return text;
}

void ShowException(const QString& text)
{
    MessageBoxes::information(QApplication::activeWindow(), ApplicationTitle::text(), text);
}

HandlerScope::HandlerScope()
{
    ++t_running;
}

HandlerScope::~HandlerScope()
{
    if (t_running > 1) {
        --t_running;
        return;
    }
    // Each box counts as a handler while it shows, so that a report that comes meanwhile waits
    // for it rather than opening a box on top.
    while (!t_waiting.empty()) {
        const std::function<std::optional<QString>()> report = std::move(t_waiting.front());
        t_waiting.pop_front();
        try {
            if (const std::optional<QString> text = report())
                ShowException(*text);
        } catch (...) {
            // A report that cannot be shown (no memory) is dropped; the next save reports anew.
        }
    }
    --t_running;
}

void ShowWhenNoHandlerRuns(std::function<std::optional<QString>()> report)
{
    t_waiting.push_back(std::move(report));
    if (t_running == 0) {
        const HandlerScope showNow; // its end shows the report
    }
}
