// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QWidget;

/// Runs work once, right after window has been shown on the desktop and drawn for the first
/// time, so that work the first frame does not need does not hold it back. A window the desktop
/// does not show (one started minimised, on a hidden workspace) gets the work after fallbackMs
/// all the same. Call after window->show(); the work does not run if the window is destroyed
/// first. GUI thread only.
void AfterFirstFrame(QWidget* window, std::function<void()> work, int fallbackMs = 500);
