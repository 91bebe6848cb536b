#pragma once

#include <QByteArray>

namespace platform {

// The header of a 16-bit PCM WAV file of `frames` frames, the one encoding
// every player takes.
QByteArray pcmWaveHeader(int rate, int channels, qint64 frames);
// Samples of -1 to 1 as the frames of such a file, clipped.
QByteArray pcm16(const float* samples, qsizetype count);

} // namespace platform
