// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>

/// Opening a link the way the desktop does (a web address in the browser, a "mailto:" link in
/// the mail program). A test can put its own opener in place, so nothing is launched. GUI thread
/// only.
namespace Shell {

using Opener = std::function<void(const QString& target)>;

/// Hands every following target to opener instead of the desktop; empty to use the desktop again.
void setOpener(Opener opener);

/// Asks the desktop to open target. A target it cannot open is ignored; nothing is reported.
void Open(const QString& target);

} // namespace Shell
