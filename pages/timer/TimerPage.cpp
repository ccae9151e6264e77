// The Timer page: its controls and handlers.
#include "app/vezizovazi.h"

#include <QLineEdit>

void TForm1::CreateTimerPage()
{
    Edit1 = new QLineEdit(QStringLiteral("00 : 00 : 00"), TabSheet1);
    Edit1->setGeometry(200, 72, 65, 21);
    Edit1->setAccessibleName(QStringLiteral("Time left"));
}
