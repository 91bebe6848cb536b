#pragma once

#include <QPixmap>

// The clock-dial pictures of the window and the notification area.
enum class DialPicture {
    StartUp, // white dial, one-pixel black rim
    Idle,    // white dial, two-pixel black rim
    Armed,   // bright green dial, two-pixel black rim
};

QPixmap dialPicture(DialPicture kind);
