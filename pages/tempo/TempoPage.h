#pragma once

/// The Tempo page's controls and state, under the names of the form. The main window derives
/// from it; the controls are created and the handlers defined in TempoPage.cpp. GUI thread only.
struct TempoPage
{
};
