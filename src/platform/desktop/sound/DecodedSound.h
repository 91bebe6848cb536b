#pragma once

#include "platform/desktop/DecoderProcess.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/decoder/Protocol.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace platform {

// A request's sound as the players hand it on: a WAV file's, as the decoding
// helper gives it, or the program's tone. Reading gives up, and the sound
// ends, once `stop` is set.
class DecodedSound {
public:
    // What a request plays: the sound of the file at `path` when its first
    // frames have come by `firstFramesBy`; else the tone, if asked for; else
    // nothing. A preview (no tone) waits as long as its file takes.
    static std::unique_ptr<DecodedSound> forRequest(
        const QString& path, IfUnplayable ifUnplayable, Deadline firstFramesBy, const std::atomic_bool& stop);
    // The file's sound when its first frames come by `deadline`; nothing
    // when it holds no WAV sound that the helper plays, or one without
    // frames, or none could be had.
    static std::unique_ptr<DecodedSound> ofFile(
        const QString& path, Deadline deadline, const std::atomic_bool& stop);
    static std::unique_ptr<DecodedSound> tone(const std::atomic_bool& stop);

    int channels() const { return header_.channels; }
    int rate() const { return header_.rate; }
    // As the file tells; fewer may come.
    qint64 frames() const { return header_.frames; }
    // The next frames, at most `count`, into `samples` (channels interleaved,
    // -1 to 1), waiting for the helper; fewer at the sound's end, where a
    // file that shrank ends, on an error, or once stopped.
    qint64 read(float* samples, qint64 count);

private:
    explicit DecodedSound(const std::atomic_bool& stop);

    const std::atomic_bool& stop_;
    decoder::SoundHeader header_{};
    // The first frames, read at the start; all of the tone.
    std::vector<float> lead_;
    size_t leadAt_ = 0;
    std::unique_ptr<DecoderProcess> helper_;
};

} // namespace platform
