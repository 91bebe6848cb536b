#pragma once

#include <vector>

namespace platform {

constexpr int kToneRate = 44100;

// The program's own tone, mono at kToneRate, -1 to 1: short beeps, under a
// second, for a ring whose own sound cannot be played. It needs no file and
// no decoding, so that a fired alarm is never silent.
std::vector<float> toneSamples();

} // namespace platform
