#pragma once

#include "platform/desktop/decoder/Protocol.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>

namespace platform::decoder {

// The sound of a WAV file in any encoding libsndfile decodes (PCM, floating
// point, A-law, µ-law, ADPCM, GSM 6.10, MPEG Layer III, also inside RF64),
// read from an open file as it is decoded.
class SoundDecoding {
public:
    // The sound in the file `fd`; nothing when it holds no WAV sound that
    // libsndfile decodes, or one outside what sound servers take (1 to 32
    // channels, 1 Hz to 384 kHz). The descriptor stays the caller's.
    static std::unique_ptr<SoundDecoding> open(int fd);
    ~SoundDecoding();
    SoundDecoding(const SoundDecoding&) = delete;
    SoundDecoding& operator=(const SoundDecoding&) = delete;

    SoundHeader header() const { return {info_.channels, info_.samplerate, info_.frames}; }
    // Decodes the next frames, at most `count`, into `samples`; fewer at the
    // sound's end, where a file that shrank ends, or on an error.
    std::int64_t read(float* samples, std::int64_t count);

private:
    SoundDecoding() = default;

    SF_INFO info_{};
    SNDFILE* sound_ = nullptr;
};

} // namespace platform::decoder
