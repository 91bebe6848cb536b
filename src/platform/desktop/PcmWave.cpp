/*
 * Builds 16-bit little-endian WAV data in two parts, a 44-byte header and the sample bytes that
 * follow it.
 */
#include "platform/desktop/PcmWave.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

template <typename T>
void put(QByteArray& bytes, T value)
{
    const qsizetype end = bytes.size();
    bytes.resize(end + qsizetype(sizeof(T)));
    qToLittleEndian(value, bytes.data() + end);
}

} // namespace

QByteArray pcmWaveHeader(int rate, int channels, qint64 frames)
{
    constexpr quint16 kPcm = 1, kBytes = 2;
    // 36 header bytes follow the RIFF size field, so the cap keeps 36 + size within 32 bits: at
    // most 4294967259 + 36 = 4294967295.
    const auto size = quint32(std::min<qint64>(frames * channels * kBytes, 0xffffffffLL - 36));
    QByteArray wave("RIFF");
    put(wave, quint32(36 + size));
    wave += "WAVEfmt ";
    put(wave, quint32(16));
    put(wave, kPcm);
    put(wave, quint16(channels));
    put(wave, quint32(rate));
    put(wave, quint32(rate * channels * kBytes));
    put(wave, quint16(channels * kBytes));
    put(wave, quint16(8 * kBytes));
    wave += "data";
    put(wave, size);
    return wave;
}

QByteArray pcm16(const float* samples, qsizetype count)
{
    QByteArray bytes;
    bytes.reserve(count * 2);
    // Clamping before scaling keeps each result within 16 bits: 1.5 gives 32767, -1 gives -32767.
    for (qsizetype i = 0; i < count; ++i)
        put(bytes, qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767)));
    return bytes;
}

} // namespace platform
