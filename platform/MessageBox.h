#pragma once

#include <QString>
#include <functional>

class QWidget;

/// Every modal message box of the program goes through here, so a test can answer in advance
/// instead of a user. GUI thread only.
namespace MessageBoxes {

/// What a test sees of a box it answers: its title and text.
using Responder = std::function<void(const QString& title, const QString& text)>;

/// Answers every following box through responder instead of showing it; empty to show again.
void setResponder(Responder responder);

/// A modal box with an OK button.
void information(QWidget* parent, const QString& title, const QString& text);

} // namespace MessageBoxes
