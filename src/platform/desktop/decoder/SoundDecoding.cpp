#include "platform/desktop/decoder/SoundDecoding.h"

#include <algorithm>

namespace platform::decoder {

namespace {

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

std::unique_ptr<SoundDecoding> SoundDecoding::open(int fd)
{
    std::unique_ptr<SoundDecoding> sound(new SoundDecoding);
    sound->sound_ = sf_open_fd(fd, SFM_READ, &sound->info_, SF_FALSE);
    if (!sound->sound_ || !isWave(sound->info_.format) || !withinLimits(sound->header()))
        return nullptr;
    return sound;
}

SoundDecoding::~SoundDecoding()
{
    if (sound_)
        sf_close(sound_);
}

std::int64_t SoundDecoding::read(float* samples, std::int64_t count)
{
    return std::max<sf_count_t>(sf_readf_float(sound_, samples, count), 0);
}

} // namespace platform::decoder
