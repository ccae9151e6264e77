#pragma once

class QFrame;
class QLabel;

/// The About page's controls, under the names of the form. The main window derives from it;
/// the controls are created in AboutPage.cpp. GUI thread only.
struct AboutPage
{
    QFrame* AboutPanel = nullptr;
    QLabel* Label6 = nullptr;
};
