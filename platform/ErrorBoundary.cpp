/*
 * Puts an error's text in a modal box over the active window, if any.
 */
#include "platform/ErrorBoundary.h"

#include "platform/ApplicationTitle.h"
#include "platform/MessageBox.h"

#include <QApplication>

void ShowException(const QString& text)
{
    MessageBoxes::information(QApplication::activeWindow(), ApplicationTitle::text(), text);
}
