#pragma once

/// Loads libpulse if it is not yet loaded; whether it could be. The libpulse functions the audio
/// output calls may be called only once this has said yes. Any thread.
bool PulseLibraryLoaded();
