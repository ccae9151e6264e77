#pragma once

class QFrame;
class QLabel;
class TUrlLabel;

/// The About page's controls, under the names of the form. The main window derives from it;
/// the controls are created in AboutPage.cpp. The page has no handlers: the links act by
/// themselves. GUI thread only.
struct AboutPage
{
    QFrame* AboutPanel = nullptr;
    QLabel* Label6 = nullptr;
    QFrame* WebinfoPanel = nullptr;
    TUrlLabel* HomePageLabel = nullptr;
    TUrlLabel* MailLabel = nullptr;
};
