#pragma once

#include <QPixmap>

// The clock-dial pictures of the window and the notification area.
enum class DialPicture {
    StartUp, // white dial, one-pixel black rim
    Idle,    // white dial, two-pixel black rim
    Armed,   // bright green dial, two-pixel black rim
};

QPixmap dialPicture(DialPicture kind);

// The stop sign of the alarm message window: a red disc with a dark red rim
// and a white diagonal cross, shadowed to the lower right, on silver.
QPixmap stopPicture();
