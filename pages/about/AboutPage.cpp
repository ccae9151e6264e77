// The About page: the program's name and version.
#include "app/vezizovazi.h"

#include <QFrame>
#include <QLabel>

void TForm1::CreateAboutPage()
{
    AboutPanel = new QFrame(TabSheet6);
    AboutPanel->setGeometry(8, 8, 281, 97);
    AboutPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    AboutPanel->setLineWidth(2);
    Label6 = new QLabel(QStringLiteral("Zelvane 1.02"), AboutPanel);
    Label6->setGeometry(8, 5, 265, 13);
    Label6->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}
