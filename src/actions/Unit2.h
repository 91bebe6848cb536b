#pragma once

#include "platform/Form.h"

// The alarm message window, shown when an alarm with the message action fires.
class TForm2 : public platform::Form {
    Q_OBJECT
public:
    TForm2();
};

extern TForm2* Form2;
