#include "app/Unit1.h"

#include "info/Help.h"
#include "info/Unit3.h"

void TForm1::N5Click()
{
    Fabout->showModal();
}

void TForm1::N7Click()
{
    openHelp();
}
