// Synthesises the eight alarm sounds "Alarm 1.wav" ... "Alarm 8.wav" into the
// folder given as the only argument. Plain C++, no data and no randomness: the
// same build always writes the same bytes.
//
// Every file: RIFF/WAVE, PCM 16-bit, mono, 44100 Hz; the sound peaks at about
// -2 dBFS (never clips) and fades out smoothly. 20 ms of silence lead in and
// 150 ms follow, as players may lose up to 10 ms at the start and 100 ms at
// the end.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.8;              // of full scale
constexpr double kLoudness = 0.25;         // RMS cap, so held tones are no louder than chimes
constexpr double kLeadingSilence = 0.020;  // seconds
constexpr double kTrailingSilence = 0.150; // seconds
constexpr double kFadeOut = 0.030;         // seconds, at the end of the sound

using Buffer = std::vector<double>;

struct Partial {
    double ratio; // of the note's frequency
    double amp;   // relative amplitude
    double tau;   // decay time constant in seconds (<= 0: no decay)
};

void ensureLength(Buffer& buf, double seconds)
{
    const auto n = static_cast<size_t>(std::ceil(seconds * kRate));
    if (buf.size() < n)
        buf.resize(n, 0.0);
}

// A struck note: partials with their own exponential decay, a short raised-
// cosine attack, and a release that brings it to zero at start+length.
void addStruck(Buffer& buf, double start, double length, double freq, double amp,
    const std::vector<Partial>& partials, double attack = 0.004)
{
    ensureLength(buf, start + length);
    const auto first = static_cast<size_t>(std::lround(start * kRate));
    const auto count = static_cast<size_t>(std::lround(length * kRate));
    const double release = std::min(0.05, length / 4);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        double env = 1.0;
        if (t < attack)
            env = 0.5 - 0.5 * std::cos(kPi * t / attack);
        const double left = length - t;
        if (left < release)
            env *= 0.5 - 0.5 * std::cos(kPi * left / release);
        double v = 0.0;
        for (const Partial& p : partials) {
            const double f = freq * p.ratio;
            if (f >= kRate / 2.0 * 0.9)
                continue;
            const double decay = p.tau > 0 ? std::exp(-t / p.tau) : 1.0;
            v += p.amp * decay * std::sin(2 * kPi * f * t);
        }
        buf[first + i] += amp * env * v;
    }
}

// A held tone whose frequency follows freqAt(t) (phase kept continuous), with
// soft odd harmonics and raised-cosine edges of `edge` seconds.
template <class FreqAt>
void addGlide(Buffer& buf, double start, double length, double amp, double edge,
    const std::vector<Partial>& partials, FreqAt freqAt)
{
    ensureLength(buf, start + length);
    const auto first = static_cast<size_t>(std::lround(start * kRate));
    const auto count = static_cast<size_t>(std::lround(length * kRate));
    double phase = 0.0; // in cycles
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        double env = 1.0;
        if (t < edge)
            env = 0.5 - 0.5 * std::cos(kPi * t / edge);
        const double left = length - t;
        if (left < edge)
            env *= 0.5 - 0.5 * std::cos(kPi * std::max(0.0, left) / edge);
        const double f = freqAt(t);
        double v = 0.0;
        for (const Partial& p : partials) {
            if (f * p.ratio >= kRate / 2.0 * 0.9)
                continue;
            const double decay = p.tau > 0 ? std::exp(-t / p.tau) : 1.0;
            v += p.amp * decay * std::sin(2 * kPi * p.ratio * phase);
        }
        buf[first + i] += amp * env * v;
        phase += f / kRate;
        phase -= std::floor(phase);
    }
}

void addBeep(Buffer& buf, double start, double length, double freq, double amp)
{
    // A rounded square: fundamental with weak odd harmonics.
    static const std::vector<Partial> soft = {{1, 1, 0}, {3, 0.18, 0}, {5, 0.06, 0}};
    addGlide(buf, start, length, amp, 0.008, soft, [freq](double) { return freq; });
}

double note(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Tubular chime: the partials of a free bar.
const std::vector<Partial> kChime
    = {{1.0, 1.0, 1.1}, {2.756, 0.45, 0.55}, {5.404, 0.22, 0.28}, {8.933, 0.10, 0.14}};
// Vibraphone-like bar: fundamental and the fourth-ish partial.
const std::vector<Partial> kVibe = {{1.0, 1.0, 0.9}, {3.98, 0.25, 0.25}, {9.9, 0.05, 0.08}};
// Marimba: short, woody.
const std::vector<Partial> kMarimba = {{1.0, 1.0, 0.45}, {3.93, 0.35, 0.09}, {9.2, 0.10, 0.03}};
// Soft electric-piano-like tone for the arpeggio.
const std::vector<Partial> kBell = {{1.0, 1.0, 0.55}, {2.0, 0.30, 0.30}, {3.0, 0.10, 0.18}};

// 1: Westminster-style quarter chime, E5 C5 D5 G4.
Buffer alarm1()
{
    Buffer b;
    const int notes[] = {76, 72, 74, 67};
    for (int i = 0; i < 4; ++i)
        addStruck(b, 0.40 * i, i == 3 ? 1.05 : 1.0, note(notes[i]), 1.0, kChime);
    return b;
}

// 2: a soft digital alarm: two groups of four beeps.
Buffer alarm2()
{
    Buffer b;
    for (int group = 0; group < 2; ++group)
        for (int i = 0; i < 4; ++i)
            addBeep(b, group * 0.85 + i * 0.14, 0.085, 1318.5, 1.0);
    return b;
}

// 3: rising arpeggio C5 E5 G5 C6, the last note held.
Buffer alarm3()
{
    Buffer b;
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        addStruck(b, 0.18 * i, i == 3 ? 1.05 : 0.75, note(notes[i]), i == 3 ? 0.9 : 1.0, kBell);
    return b;
}

// 4: a large bell (after Risset's inharmonic bell), struck twice.
Buffer alarm4()
{
    Buffer b;
    const double base = 520.0;
    const double dur = 1.2;
    // ratio, amplitude, share of the duration (decay time)
    const double risset[][3] = {{0.56, 1.0, 1.0}, {0.92, 1.0, 0.65}, {1.19, 1.6, 0.325}, {1.70, 1.0, 0.35},
        {2.00, 0.9, 0.25}, {2.74, 0.8, 0.2}, {3.00, 0.8, 0.15}, {3.76, 0.6, 0.1}, {4.07, 0.8, 0.075}};
    std::vector<Partial> parts;
    for (const auto& r : risset)
        parts.push_back({r[0], r[1], r[2] * dur / 3.0});
    // Slightly detuned pairs give the bell its beating.
    parts.push_back({0.56 + 1.0 / base, 0.67, dur / 3.3});
    parts.push_back({0.92 + 1.7 / base, 1.2, 0.55 * dur / 3.0});
    addStruck(b, 0.0, 1.0, base, 1.0, parts, 0.002);
    addStruck(b, 1.0, 1.25, base, 1.0, parts, 0.002);
    return b;
}

// 5: ding-dong, E5 then C5, vibraphone-like.
Buffer alarm5()
{
    Buffer b;
    addStruck(b, 0.0, 1.1, note(76), 1.0, kVibe);
    addStruck(b, 0.55, 1.25, note(72), 1.0, kVibe);
    return b;
}

// 6: a gentle telephone trill: two bursts warbling between two pitches.
Buffer alarm6()
{
    Buffer b;
    static const std::vector<Partial> soft = {{1, 1, 0}, {2, 0.12, 0}, {3, 0.08, 0}};
    for (int burst = 0; burst < 2; ++burst) {
        addGlide(b, burst * 0.85, 0.6, 1.0, 0.02, soft, [](double t) {
            // 16 Hz alternation with smooth transitions.
            const double s = std::tanh(4.0 * std::sin(2 * kPi * 16.0 * t));
            return 1100.0 + 170.0 * s;
        });
    }
    return b;
}

// 7: three rising "whoop" chirps.
Buffer alarm7()
{
    Buffer b;
    static const std::vector<Partial> soft = {{1, 1, 0}, {2, 0.2, 0}, {3, 0.07, 0}};
    for (int i = 0; i < 3; ++i) {
        addGlide(b, i * 0.45, 0.32, 1.0, 0.03, soft, [](double t) {
            return 520.0 * std::pow(2.0, t / 0.32); // one octave up
        });
    }
    return b;
}

// 8: marimba wake-up figure G4 C5 E5 G5 E5 G5 C6.
Buffer alarm8()
{
    Buffer b;
    const int notes[] = {67, 72, 76, 79, 76, 79, 84};
    for (int i = 0; i < 7; ++i)
        addStruck(b, 0.15 * i, i == 6 ? 0.9 : 0.6, note(notes[i]), 1.0, kMarimba, 0.002);
    return b;
}

// Normalises (peak, capped by loudness), fades the end out, adds the silences.
std::vector<int16_t> finish(Buffer b)
{
    // Trim near-silent tail, then fade the last kFadeOut seconds.
    size_t end = b.size();
    while (end > 0 && std::fabs(b[end - 1]) < 1e-6)
        --end;
    b.resize(end);
    const auto fade = static_cast<size_t>(kFadeOut * kRate);
    for (size_t i = 0; i < fade && i < b.size(); ++i) {
        const double x = double(i) / fade; // 0 at the very end
        b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * x);
    }
    double peak = 0.0;
    double energy = 0.0;
    for (double v : b) {
        peak = std::max(peak, std::fabs(v));
        energy += v * v;
    }
    const double rms = std::sqrt(energy / double(b.size()));
    const double gain = std::min(kPeak / peak, kLoudness / rms);
    std::vector<int16_t> out(static_cast<size_t>(std::lround(kLeadingSilence * kRate)), 0);
    for (double v : b) {
        const long s = std::lround(v * gain * 32767.0);
        out.push_back(static_cast<int16_t>(std::clamp(s, -32767L, 32767L)));
    }
    out.resize(out.size() + static_cast<size_t>(std::lround(kTrailingSilence * kRate)), 0);
    return out;
}

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v)
{
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}

bool writeWav(const std::filesystem::path& path, const std::vector<int16_t>& samples)
{
    std::string data;
    const uint32_t bytes = uint32_t(samples.size() * 2);
    data += "RIFF";
    put32(data, 36 + bytes);
    data += "WAVEfmt ";
    put32(data, 16);
    put16(data, 1); // PCM
    put16(data, 1); // mono
    put32(data, kRate);
    put32(data, kRate * 2); // byte rate
    put16(data, 2);         // block align
    put16(data, 16);        // bits
    data += "data";
    put32(data, bytes);
    for (int16_t s : samples)
        put16(data, uint16_t(s));

    // Written beside and renamed, so a broken run leaves no half file.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(data.data(), std::streamsize(data.size())))
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    Buffer (*const makers[])() = {alarm1, alarm2, alarm3, alarm4, alarm5, alarm6, alarm7, alarm8};
    for (int i = 0; i < 8; ++i) {
        const auto path = dir / ("Alarm " + std::to_string(i + 1) + ".wav");
        if (!writeWav(path, finish(makers[i]()))) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
