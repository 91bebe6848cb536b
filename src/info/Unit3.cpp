#include "info/Unit3.h"

TFabout* Fabout = nullptr;

TFabout::TFabout()
    : platform::Form(QStringLiteral("Звонибор - О программе"), QSize(300, 100),
        platform::Form::Buttons::CloseOnly)
{
    Fabout = this;
    setObjectName(QStringLiteral("Fabout"));
}
