#pragma once

#include "platform/desktop/FileChild.h"
#include "platform/desktop/Sound.h"

#include <QIODevice>

#include <sndfile.h>

#include <atomic>
#include <memory>
#include <vector>

namespace platform {

// The sound of a WAV file in any encoding libsndfile decodes (PCM, floating
// point, A-law, µ-law, ADPCM, GSM 6.10, MPEG Layer III, also inside RF64),
// decoded as it is read from the device it is given: the file as a child
// process reads it, or the tone in memory. Reading gives up, and a sound
// ends, once `stop` is set.
class WaveDecoder {
public:
    // What a request plays: the sound of the file at `path` when its first
    // frames have been decoded by `firstFramesBy`; else the tone, if asked
    // for; else nothing. A preview (no tone) waits as long as its file takes.
    static std::unique_ptr<WaveDecoder> forRequest(
        const QString& path, IfUnplayable ifUnplayable, Deadline firstFramesBy, const std::atomic_bool& stop);
    // The sound of `file`, once its first frames are decoded; nothing when
    // it holds no WAV sound that libsndfile decodes, or one without frames,
    // or one outside what sound servers take (1 to 32 channels, 1 Hz to
    // 384 kHz).
    static std::unique_ptr<WaveDecoder> open(std::unique_ptr<QIODevice> file, const std::atomic_bool& stop);
    ~WaveDecoder();
    WaveDecoder(const WaveDecoder&) = delete;
    WaveDecoder& operator=(const WaveDecoder&) = delete;

    int channels() const { return info_.channels; }
    int rate() const { return info_.samplerate; }
    qint64 frames() const { return info_.frames; }
    // Decodes the next frames, at most `count`, into `samples` (channels
    // interleaved, -1 to 1); fewer at the sound's end, where a file that
    // shrank ends, on an error, or once stopped.
    qint64 read(float* samples, qint64 count);

private:
    explicit WaveDecoder(const std::atomic_bool& stop);
    bool start(std::unique_ptr<QIODevice> file);

    static sf_count_t length(void* self);
    static sf_count_t seek(sf_count_t offset, int whence, void* self);
    static sf_count_t readBytes(void* to, sf_count_t count, void* self);
    static sf_count_t writeBytes(const void* from, sf_count_t count, void* self);
    static sf_count_t tell(void* self);

    const std::atomic_bool& stop_;
    // Until the first frames are decoded; the file's reads wait no longer.
    Deadline deadline_ = kNoDeadline;
    std::unique_ptr<QIODevice> file_;
    SF_INFO info_{};
    SNDFILE* sound_ = nullptr;
    // The first frames, decoded at the start.
    std::vector<float> lead_;
    size_t leadAt_ = 0;
};

} // namespace platform
