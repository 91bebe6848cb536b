#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The program's own tone as a WAV file: short beeps, under a second, for a
// ring whose own sound cannot be played.
QByteArray toneWave();

} // namespace platform
