#include "platform/WaveFile.h"

#include <QFile>
#include <QtEndian>

namespace platform {

namespace {

constexpr quint16 kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;

std::optional<WaveSound::Encoding> encodingOf(quint16 tag, int bits)
{
    using E = WaveSound::Encoding;
    switch (tag) {
    case kPcm:
        switch (bits) {
        case 8: return E::Unsigned8;
        case 16: return E::Signed16;
        case 24: return E::Signed24;
        case 32: return E::Signed32;
        }
        break;
    case kFloat:
        if (bits == 32)
            return E::Float32;
        break;
    case kALaw:
        if (bits == 8)
            return E::ALaw;
        break;
    case kMuLaw:
        if (bits == 8)
            return E::MuLaw;
        break;
    }
    return std::nullopt;
}

template <typename T>
T at(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

} // namespace

std::optional<WaveSound> readWaveSound(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE")
        return std::nullopt;
    std::optional<WaveSound> sound;
    int frameBytes = 0;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return std::nullopt;
        const quint32 size = at<quint32>(header, 4);
        const qint64 end = file.pos() + size;
        if (end > file.size())
            return std::nullopt;
        if (header.startsWith("fmt ")) {
            const QByteArray format = file.read(qMin<quint32>(size, 40));
            if (format.size() < 16)
                return std::nullopt;
            quint16 tag = at<quint16>(format, 0);
            // The extensible form names the encoding in its sub-format.
            if (tag == kExtensible && format.size() >= 26)
                tag = at<quint16>(format, 24);
            const int channels = at<quint16>(format, 2);
            const int rate = int(qMin<quint32>(at<quint32>(format, 4), 0x7fffffff));
            const int bits = at<quint16>(format, 14);
            const auto encoding = encodingOf(tag, bits);
            if (!encoding || channels < 1 || channels > 32 || rate < 1 || rate > 384000)
                return std::nullopt;
            frameBytes = channels * bits / 8;
            sound = WaveSound{*encoding, channels, rate, 0, 0};
        } else if (header.startsWith("data")) {
            if (!sound)
                return std::nullopt;
            sound->dataOffset = file.pos();
            sound->dataSize = size - size % frameBytes;
            return sound;
        }
        file.seek(end + (size & 1));
    }
}

} // namespace platform
