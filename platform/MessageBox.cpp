#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/ErrorBoundary.h"

#include <QMessageBox>

namespace {
MessageBoxes::Responder& responder()
{
    static MessageBoxes::Responder instance;
    return instance;
}
} // namespace

void MessageBoxes::setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

void MessageBoxes::information(QWidget* parent, const QString& title, const QString& text)
{
    if (responder()) {
        responder()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowException(const QString& text)
{
    MessageBoxes::information(QApplication::activeWindow(), TApplication::Title(), text);
}
