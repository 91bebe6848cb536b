#include "platform/desktop/WaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr quint16 kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
// Real files have a handful; a file of millions of empty chunks would take
// minutes to walk.
constexpr int kMaxChunks = 64;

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

template <typename T>
void put(QByteArray& bytes, T value)
{
    const qsizetype end = bytes.size();
    bytes.resize(end + qsizetype(sizeof(T)));
    qToLittleEndian(value, bytes.data() + end);
}

} // namespace

bool openSoundFile(QFile& file, const QString& path)
{
    constexpr auto mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
#else
    return QFileInfo(path).isFile() && file.open(path, mode);
#endif
}

std::optional<WaveSound> readWaveSound(QIODevice& file, const std::atomic_bool& stop)
{
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE")
        return std::nullopt;
    std::optional<WaveSound> sound;
    int frameBytes = 0;
    for (int chunks = 0; chunks < kMaxChunks && !stop; ++chunks) {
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
        if (!file.seek(end + (size & 1)))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<WaveSound> readWaveSound(const QString& path)
{
    QFile file;
    const std::atomic_bool never{false};
    if (!openSoundFile(file, path))
        return std::nullopt;
    return readWaveSound(file, never);
}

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
        const double envelope = t >= beep ? 0.0 : qMin(1.0, double(qMin(t, beep - t)) / edge);
        put(samples, qint16(std::lround(16000 * envelope * std::sin(2 * kPi * frequency * t / kRate))));
    }
    QByteArray wave("RIFF");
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
