#include "platform/desktop/Tone.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<float> toneSamples()
{
    // Four beeps, high and low in turn, each with a soft start and end so
    // that none clicks.
    constexpr int kBeeps = 4;
    constexpr double kPi = 3.14159265358979323846, kBeep = 0.15, kGap = 0.08, kEdge = 0.005, kLevel = 0.49;
    const int beep = int(kBeep * kToneRate), period = int((kBeep + kGap) * kToneRate),
              edge = int(kEdge * kToneRate);
    std::vector<float> samples(size_t(kBeeps * period));
    for (int i = 0; i < kBeeps * period; ++i) {
        const int t = i % period;
        const double frequency = (i / period) % 2 ? 660.0 : 880.0;
        const double envelope = t >= beep ? 0.0 : std::min(1.0, double(std::min(t, beep - t)) / edge);
        samples[size_t(i)] = float(kLevel * envelope * std::sin(2 * kPi * frequency * t / kToneRate));
    }
    return samples;
}

} // namespace platform
