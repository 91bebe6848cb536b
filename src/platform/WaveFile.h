#pragma once

#include <QString>

#include <optional>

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

// The sound of a WAV file whose format chunk and sound data are all there, in
// an encoding sound servers take; nothing otherwise. A file that ends early is
// refused: it may still be being written.
std::optional<WaveSound> readWaveSound(const QString& path);

} // namespace platform
