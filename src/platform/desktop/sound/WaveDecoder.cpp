#include "platform/desktop/sound/WaveDecoder.h"

#include "platform/desktop/WaveFile.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <new>

namespace platform {

namespace {

constexpr int kMaxChannels = 32, kMaxRate = 384000;
// Decoded at the start, before a sound counts as playable.
constexpr qint64 kLeadFrames = 4096;

// The program plays WAV files; a sound in another container that libsndfile
// also opens is no alarm sound.
bool isWave(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64: return true;
    }
    return false;
}

quint32 number(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Whether each entry of the LIST chunk whose body starts at `from`, `size`
// bytes long, stays within it, read as libsndfile reads them: a marker, then,
// but for the markers INFO and adtl, a size and that many bytes.
bool entriesFit(QIODevice& file, qint64 from, qint64 size, const std::atomic_bool& stop)
{
    const qint64 end = qMin(from + size, file.size());
    if (size <= 8 || !file.seek(from))
        return true;
    for (qint64 at = from; at < end && !stop;) {
        const QByteArray marker = file.read(4);
        at += 4;
        if (marker.size() < 4 || marker == "data" || number(marker, 0) == 0)
            return true;
        if (marker == "INFO" || marker == "adtl")
            continue;
        const QByteArray header = file.read(4);
        if (header.size() < 4)
            return true;
        const qint64 body = qint64(number(header, 0)) + (number(header, 0) & 1);
        at += 4 + body;
        if (at > end || !file.seek(at))
            return false;
    }
    return !stop;
}

bool isText(const QByteArray& marker)
{
    return std::all_of(marker.cbegin(), marker.cend(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Whether an RF64 file is laid out as the format has it: its ds64 chunk
// first, then chunks of text markers, each within the file, up to the sound.
bool rf64LaidOut(QIODevice& file, const std::atomic_bool& stop)
{
    constexpr int kMaxChunks = 64;
    qint64 at = 12;
    for (int chunks = 0; chunks < kMaxChunks && !stop && file.seek(at); ++chunks) {
        const QByteArray header = file.read(8);
        if (header.size() < 8 || !isText(header.left(4)) || (chunks == 0 && !header.startsWith("ds64")))
            return false;
        if (header.startsWith("data"))
            return true;
        const qint64 size = number(header, 4);
        at += 8 + size + (size & 1);
    }
    return false;
}

// libsndfile 1.2.0 (Debian 12's) loops for ever, reading nothing, over a
// LIST chunk, or a chunk of its own that starts "INFO", with an entry larger
// than the chunk (the sum of their sizes wraps around). Where a marker is
// not text it looks for the next a byte further on, and it may read on past
// the sound's chunk, so every such chunk in the file's first MiB is checked,
// wherever it lies. Its RF64 reader hunts further still, and loops for ever
// in more ways: an RF64 file must be laid out as the format has it.
// Anything else is left to libsndfile.
bool listsFit(QIODevice& file, const std::atomic_bool& stop)
{
    constexpr qint64 kMaxHeader = 1024 * 1024;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || riff.mid(8) != "WAVE")
        return true;
    if (riff.startsWith("RF64") && !rf64LaidOut(file, stop))
        return false;
    if (!file.seek(12))
        return true;
    const QByteArray header = file.read(qMin(file.size(), kMaxHeader) - 12);
    for (const QByteArray& kind : {QByteArray("LIST"), QByteArray("INFO")})
        for (qsizetype list = header.indexOf(kind); list >= 0 && list + 8 <= header.size() && !stop;
             list = header.indexOf(kind, list + 1)) {
            // The INFO that starts a LIST chunk's entries is one of them.
            const bool listsInfo = kind == "INFO" && list >= 8 && header.mid(list - 8, 4) == "LIST";
            if (!listsInfo && !entriesFit(file, 12 + list + 8, number(header, int(list) + 4), stop))
                return false;
        }
    return !stop;
}

} // namespace

WaveDecoder::WaveDecoder(const std::atomic_bool& stop)
    : stop_(stop)
{
}

WaveDecoder::~WaveDecoder()
{
    if (sound_)
        sf_close(sound_);
}

std::unique_ptr<WaveDecoder> WaveDecoder::forRequest(
    const QString& path, IfUnplayable ifUnplayable, Deadline firstFramesBy, const std::atomic_bool& stop)
{
    // A sound too large for the memory left (its first frames in 32
    // channels) is unplayable too: the tone needs less.
    try {
        if (!path.isEmpty()) {
            std::unique_ptr<WaveDecoder> decoder(new WaveDecoder(stop));
            // A ring that is late gives way to the tone; a preview just waits.
            if (ifUnplayable == IfUnplayable::PlayTone)
                decoder->deadline_ = firstFramesBy;
            if (auto file = openInChild(path, stop, decoder->deadline_);
                file && decoder->start(std::move(file))) {
                decoder->deadline_ = kNoDeadline;
                return decoder;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    if (ifUnplayable != IfUnplayable::PlayTone)
        return nullptr;
    auto tone = std::make_unique<QBuffer>();
    tone->setData(toneWave());
    tone->open(QIODevice::ReadOnly);
    return open(std::move(tone), stop);
}

std::unique_ptr<WaveDecoder> WaveDecoder::open(std::unique_ptr<QIODevice> file, const std::atomic_bool& stop)
{
    std::unique_ptr<WaveDecoder> decoder(new WaveDecoder(stop));
    if (!decoder->start(std::move(file)))
        return nullptr;
    return decoder;
}

bool WaveDecoder::start(std::unique_ptr<QIODevice> file)
{
    static SF_VIRTUAL_IO io{length, seek, readBytes, writeBytes, tell};
    file_ = std::move(file);
    if (!listsFit(*file_, stop_) || !file_->seek(0))
        return false;
    sound_ = sf_open_virtual(&io, SFM_READ, &info_, this);
    if (!sound_ || !isWave(info_.format) || info_.frames <= 0 || info_.channels < 1
        || info_.channels > kMaxChannels || info_.samplerate < 1 || info_.samplerate > kMaxRate)
        return false;
    // A sound whose frames do not come (a recorder's unfinished file, a
    // file system that stalls) is no sound to wait for.
    lead_.resize(size_t(std::min(kLeadFrames, qint64(info_.frames)) * info_.channels));
    const qint64 got = sf_readf_float(sound_, lead_.data(), qint64(lead_.size()) / info_.channels);
    lead_.resize(size_t(std::max<qint64>(got, 0) * info_.channels));
    return got > 0 && !stop_;
}

qint64 WaveDecoder::read(float* samples, qint64 count)
{
    if (stop_)
        return 0;
    const qint64 fromLead = std::min(count, qint64(lead_.size() - leadAt_) / info_.channels);
    std::copy_n(lead_.begin() + qsizetype(leadAt_), fromLead * info_.channels, samples);
    leadAt_ += size_t(fromLead * info_.channels);
    if (fromLead == count)
        return count;
    return fromLead
        + std::max<qint64>(sf_readf_float(sound_, samples + fromLead * info_.channels, count - fromLead), 0);
}

sf_count_t WaveDecoder::length(void* self)
{
    return static_cast<WaveDecoder*>(self)->file_->size();
}

sf_count_t WaveDecoder::seek(sf_count_t offset, int whence, void* self)
{
    QIODevice& file = *static_cast<WaveDecoder*>(self)->file_;
    const qint64 base = whence == SEEK_CUR ? file.pos() : whence == SEEK_END ? file.size() : 0;
    const qint64 to = base + offset;
    // Within the file as it is now: QBuffer refuses anything past its end.
    if (to < 0 || to > file.size() || !file.seek(to))
        return -1;
    return to;
}

sf_count_t WaveDecoder::readBytes(void* to, sf_count_t count, void* self)
{
    auto& decoder = *static_cast<WaveDecoder*>(self);
    if (decoder.stop_)
        return 0;
    return qMax<qint64>(decoder.file_->read(static_cast<char*>(to), count), 0);
}

sf_count_t WaveDecoder::writeBytes(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t WaveDecoder::tell(void* self)
{
    return static_cast<WaveDecoder*>(self)->file_->pos();
}

} // namespace platform
