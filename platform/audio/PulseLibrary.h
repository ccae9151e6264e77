// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Loads libpulse if it is not loaded yet; whether it could be. The libpulse functions the audio
/// output calls may be called only once this has said yes. The audio thread only.
bool PulseLibraryLoaded();

/// Whether libpulse has been loaded into the process, by PulseLibraryLoaded() or otherwise.
/// Any thread.
bool PulseLibraryMapped();
