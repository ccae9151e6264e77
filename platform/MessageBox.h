// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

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

/// A modal box with an OK button whose top-left corner (its frame's) lies at topLeft on the screen.
void information(QWidget* parent, const QString& title, const QString& text, QPoint topLeft);

/// A modal question with Yes and No buttons, No the default; true for Yes. A responder sees it as
/// any box and answers it as setAnswer() says.
bool question(QWidget* parent, const QString& title, const QString& text);

/// How the responder answers the questions that follow: Yes when true. No until set.
void setAnswer(bool yes);

/// While a responder answers a box: where that box was asked to be placed, if anywhere.
std::optional<QPoint> requestedPosition();

} // namespace MessageBoxes
