#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace platform {

// Opens a sound file to read without waiting on it: anything but a regular
// file is refused, as a pipe or a device named like a sound may block or never
// end. Unbuffered, so that skipping chunks reads no more than their headers.
bool openSoundFile(QFile& file, const QString& path);

// The program's own tone as a WAV file: short beeps, under a second, for a
// ring whose own sound cannot be played.
QByteArray toneWave();

} // namespace platform
