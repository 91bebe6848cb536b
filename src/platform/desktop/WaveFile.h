#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

class QFile;
class QIODevice;

namespace platform {

// What a player needs of a RIFF/WAVE file to play it.
struct WaveSound {
    enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32, ALaw, MuLaw };
    Encoding encoding;
    int channels;
    int rate;
    qint64 dataOffset;
    qint64 dataSize; // whole frames only
};

// Opens a sound file to read without waiting on it: anything but a regular
// file is refused, as a pipe or a device named like a sound may block or never
// end. Unbuffered, so that skipping chunks reads no more than their headers.
bool openSoundFile(QFile& file, const QString& path);

// The sound of a WAV file whose format chunk and sound data are all there, in
// an encoding sound servers take; nothing otherwise. A file that ends early is
// refused: it may still be being written. So is one with more chunks before
// its sound than any real file has, and the reading gives up once `stop` is
// set.
std::optional<WaveSound> readWaveSound(QIODevice& file, const std::atomic_bool& stop);
// The same of the file at `path`, opened with openSoundFile.
std::optional<WaveSound> readWaveSound(const QString& path);

// The program's own tone as a WAV file: short beeps, under a second, for a
// ring whose own sound cannot be played.
QByteArray toneWave();

} // namespace platform
