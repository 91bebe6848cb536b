/*
 * Builds a mono 16-bit PCM WAV in memory, samples first, because the header put before them states
 * their size in bytes.
 */
#include "platform/desktop/WaveFile.h"

#include <QtEndian>

#include <cmath>

namespace platform {

namespace {

constexpr quint16 kPcm = 1;

// The value's type sets how many bytes are appended, so the casts at the calls fix each header
// field's width.
template <typename T>
void put(QByteArray& bytes, T value)
{
    const qsizetype end = bytes.size();
    bytes.resize(end + qsizetype(sizeof(T)));
    qToLittleEndian(value, bytes.data() + end);
}

} // namespace

QByteArray toneWave()
{
    // Four beeps, high and low in turn, each with a soft start and end so
    // that none clicks.
    constexpr int kRate = 44100, kBeeps = 4;
    constexpr double kPi = 3.14159265358979323846, kBeep = 0.15, kGap = 0.08, kEdge = 0.005;
    const int beep = int(kBeep * kRate), period = int((kBeep + kGap) * kRate), edge = int(kEdge * kRate);
    QByteArray samples;
    for (int i = 0; i < kBeeps * period; ++i) {
        const int t = i % period;
        const double frequency = (i / period) % 2 ? 660.0 : 880.0;
        // Ramps over 220 samples at either end: t = 110 gives 0.5, and from t = beep on the gap is
        // silent.
        const double envelope = t >= beep ? 0.0 : qMin(1.0, double(qMin(t, beep - t)) / edge);
        put(samples, qint16(std::lround(16000 * envelope * std::sin(2 * kPi * frequency * t / kRate))));
    }
    QByteArray wave("RIFF");
    // Counts the bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples.
    put(wave, quint32(36 + samples.size()));
    wave += "WAVEfmt ";
    put(wave, quint32(16));
    put(wave, kPcm);
    put(wave, quint16(1));
    put(wave, quint32(kRate));
    put(wave, quint32(2 * kRate));
    put(wave, quint16(2));
    put(wave, quint16(16));
    wave += "data";
    put(wave, quint32(samples.size()));
    return wave + samples;
}

} // namespace platform
