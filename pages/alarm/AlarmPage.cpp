// The Alarm page: its controls and handlers.
#include "app/vezizovazi.h"

void TForm1::CreateAlarmPage() { }
