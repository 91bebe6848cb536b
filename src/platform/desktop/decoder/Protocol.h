#pragma once

// What the program and its decoding helper, zvonibor-decoder, say to each
// other. The helper takes a question and a path as its two arguments and
// answers on its standard output:
// - "exists": one byte, '1' when the path names an entry that is not a
//   folder (a dangling link counts), else '0';
// - "decode": nothing when the file holds no WAV sound that it plays; else a
//   SoundHeader, then the sound's frames as 32-bit floats in the machine's
//   order, channels interleaved, -1 to 1, until its end.

#include <cstdint>

namespace platform::decoder {

constexpr const char* kHelperName = "zvonibor-decoder";
constexpr const char* kExists = "exists";
constexpr const char* kDecode = "decode";

struct SoundHeader {
    std::int32_t channels;
    std::int32_t rate;
    // As the file tells; it may end sooner.
    std::int64_t frames;
};

// What sound servers take. The helper gives no other sound, and the program
// takes no other header from it.
constexpr int kMaxChannels = 32, kMaxRate = 384000;
constexpr bool withinLimits(const SoundHeader& sound)
{
    return sound.channels >= 1 && sound.channels <= kMaxChannels && sound.rate >= 1 && sound.rate <= kMaxRate
        && sound.frames > 0;
}

} // namespace platform::decoder
