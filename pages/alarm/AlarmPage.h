#pragma once

/// The Alarm page's controls and state, under the names of the form. The main window derives
/// from it; the controls are created and the handlers defined in AlarmPage.cpp. GUI thread only.
struct AlarmPage
{
};
