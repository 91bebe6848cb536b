#include "platform/desktop/sound/WaveDecoder.h"

namespace platform {

namespace {

constexpr int kMaxChannels = 32, kMaxRate = 384000;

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

} // namespace

WaveDecoder::WaveDecoder(std::unique_ptr<QIODevice> file, const std::atomic_bool& stop)
    : file_(std::move(file))
    , stop_(stop)
{
}

WaveDecoder::~WaveDecoder()
{
    if (sound_)
        sf_close(sound_);
}

std::unique_ptr<WaveDecoder> WaveDecoder::open(std::unique_ptr<QIODevice> file, const std::atomic_bool& stop)
{
    static SF_VIRTUAL_IO io{length, seek, readBytes, writeBytes, tell};
    std::unique_ptr<WaveDecoder> decoder(new WaveDecoder(std::move(file), stop));
    decoder->sound_ = sf_open_virtual(&io, SFM_READ, &decoder->info_, decoder.get());
    const SF_INFO& info = decoder->info_;
    if (!decoder->sound_ || !isWave(info.format) || info.frames <= 0 || info.channels < 1
        || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate)
        return nullptr;
    return decoder;
}

qint64 WaveDecoder::read(float* samples, qint64 count)
{
    return sf_readf_float(sound_, samples, count);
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
