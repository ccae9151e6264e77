// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ErrorBoundary.h"

#include "platform/ApplicationTitle.h"
#include "platform/MessageBox.h"

#include <QApplication>

QString ErrorText(const AppError& error)
{
    if (!error.sourceText())
        return error.message();
    return AppError::Fill(
        QCoreApplication::translate(AppError::Context, error.sourceText()), error.arguments());
}

void ShowException(const QString& text)
{
    MessageBoxes::information(QApplication::activeWindow(), ApplicationTitle::text(), text);
}
