#include "actions/Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2()
    : platform::Form(QStringLiteral("Будильник"), QSize(500, 61), platform::Form::Buttons::CloseOnly)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
}
