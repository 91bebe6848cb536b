// libFuzzer target for the players' decoding: the input bytes are a sound
// file, read through libsndfile's virtual I/O as the players read theirs.
// Whatever the bytes, nothing may crash or read out of bounds; a sound that
// is taken keeps to what sound servers take, and gives no more frames than
// it tells of.

#include "platform/desktop/sound/WaveDecoder.h"

#include <QBuffer>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Standard error is closed while fuzzing: the stack of the abort tells which
// check failed, the message only when an input is run on its own.
void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto file = std::make_unique<QBuffer>();
    file->setData(reinterpret_cast<const char*>(data), qsizetype(size));
    file->open(QIODevice::ReadOnly);
    const std::atomic_bool never{false};
    const auto sound = platform::WaveDecoder::open(std::move(file), never);
    if (!sound)
        return 0;
    check(sound->channels() >= 1 && sound->channels() <= 32, "channels out of range");
    check(sound->rate() >= 1 && sound->rate() <= 384000, "rate out of range");
    check(sound->frames() > 0, "a sound without frames was taken");
    // In pieces, as the PulseAudio player asks for them, to the first short one.
    constexpr qint64 kPiece = 1024;
    std::vector<float> samples(std::size_t(kPiece * sound->channels()));
    qint64 frames = 0;
    for (qint64 got = kPiece; got == kPiece; frames += got) {
        got = sound->read(samples.data(), kPiece);
        check(got >= 0 && got <= kPiece, "more frames than asked for");
    }
    check(frames <= sound->frames(), "more frames than the sound has");
    return 0;
}
