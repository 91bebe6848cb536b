#pragma once

#include "platform/Form.h"

// The about window.
class TFabout : public platform::Form {
    Q_OBJECT
public:
    TFabout();
};

extern TFabout* Fabout;
