// The Tempo page: its controls and handlers.
#include "app/vezizovazi.h"

void TForm1::CreateTempoPage() { }
