// libFuzzer target for the decoding helper's decoding: the input bytes are a
// sound file, decoded through libsndfile as the helper decodes its files.
// Whatever the bytes, nothing may crash or read out of bounds; a sound that
// is taken keeps to what sound servers take, and gives no more frames than it
// tells of. An input that makes libsndfile loop is no finding: the program
// kills the helper at its bound.

#include "platform/desktop/decoder/SoundDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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
    const int fd = memfd_create("sound", MFD_CLOEXEC);
    check(fd >= 0 && ::write(fd, data, size) == ssize_t(size) && ::lseek(fd, 0, SEEK_SET) == 0,
        "the input could not be put in a file");
    const auto sound = platform::decoder::SoundDecoding::open(fd);
    if (sound) {
        const auto header = sound->header();
        check(header.channels >= 1 && header.channels <= 32, "channels out of range");
        check(header.rate >= 1 && header.rate <= 384000, "rate out of range");
        check(header.frames > 0, "a sound without frames was taken");
        // In pieces, as the helper writes them, to the first short one.
        constexpr std::int64_t kPiece = 1024;
        std::vector<float> samples(std::size_t(kPiece * header.channels));
        std::int64_t frames = 0;
        for (std::int64_t got = kPiece; got == kPiece; frames += got) {
            got = sound->read(samples.data(), kPiece);
            check(got >= 0 && got <= kPiece, "more frames than asked for");
        }
        check(frames <= header.frames, "more frames than the sound has");
    }
    ::close(fd);
    return 0;
}
