// zvonibor-decoder: answers one question of the program's about a sound file
// (Protocol.h), in a process of its own, so that a file that makes libsndfile
// loop, crash or take all memory, or a file system that never answers, holds
// up this process alone, which the program kills.

#include "platform/desktop/decoder/Protocol.h"
#include "platform/desktop/decoder/Sandbox.h"
#include "platform/desktop/decoder/SoundDecoding.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef ZVONIBOR_DECODER_PROBE
void probe(int fd);
#endif

namespace {

using namespace platform::decoder;

bool writeAll(const void* data, size_t size)
{
    for (auto* at = static_cast<const char*>(data); size > 0;) {
        const ssize_t written = ::write(STDOUT_FILENO, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        size -= size_t(written);
    }
    return true;
}

int exists(const char* path)
{
    struct stat status {};
    // A dangling link is still an entry of that name.
    const bool found = ::stat(path, &status) == 0 ? !S_ISDIR(status.st_mode)
                                                  : ::lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
    return writeAll(found ? "1" : "0", 1) ? 0 : 1;
}

int decode(const char* path)
{
    // Regular files only: a pipe or a device named like a sound may block or
    // never end; without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !enterSandbox())
        return 1;
#ifdef ZVONIBOR_DECODER_PROBE
    probe(fd);
#endif
    const auto sound = SoundDecoding::open(fd);
    if (!sound)
        return 1;
    const SoundHeader header = sound->header();
    constexpr std::int64_t kFrames = 4096;
    static float samples[kFrames * kMaxChannels];
    // A sound whose frames do not come (a recorder's unfinished file) is no
    // sound: the header waits for the first.
    std::int64_t got = sound->read(samples, kFrames);
    if (got <= 0 || !writeAll(&header, sizeof header))
        return 1;
    for (; got > 0; got = sound->read(samples, kFrames))
        if (!writeAll(samples, size_t(got * header.channels) * sizeof(float)))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kExists) == 0)
        return exists(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], kDecode) == 0)
        return decode(argv[2]);
    return 2;
}
