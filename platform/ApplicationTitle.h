// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// The application's title: what the task bar shows, and the title of every message box. Kept
/// here rather than as Qt's display name, which Qt would append to every window title. GUI
/// thread only.
namespace ApplicationTitle {

QString text();
void setText(const QString& title);

} // namespace ApplicationTitle
