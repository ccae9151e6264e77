// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

/// The program's hourglass, drawn at the sizes a task bar, a window switcher and a title bar
/// ask for, from the same picture the desktop entry's icon is. GUI thread only.
QIcon ApplicationIcon();
