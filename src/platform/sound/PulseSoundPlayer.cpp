#include "platform/Sound.h"
#include "platform/WaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using platform::WaveSound;

pa_sample_format_t sampleFormat(WaveSound::Encoding encoding)
{
    switch (encoding) {
    case WaveSound::Encoding::Unsigned8: return PA_SAMPLE_U8;
    case WaveSound::Encoding::Signed16: return PA_SAMPLE_S16LE;
    case WaveSound::Encoding::Signed24: return PA_SAMPLE_S24LE;
    case WaveSound::Encoding::Signed32: return PA_SAMPLE_S32LE;
    case WaveSound::Encoding::Float32: return PA_SAMPLE_FLOAT32LE;
    case WaveSound::Encoding::ALaw: return PA_SAMPLE_ALAW;
    case WaveSound::Encoding::MuLaw: return PA_SAMPLE_ULAW;
    }
    return PA_SAMPLE_INVALID;
}

// One sound on its way to the sound server, on a thread of its own.
struct Playback {
    std::atomic_bool stop{false};
    std::atomic_bool finished{false};
    std::thread thread;
};

// Plays the file through a connection of its own, made when the sound is
// asked for: a server that was missing or restarted since the last sound is
// found again. The sound goes out in slices of 20 ms, so a stop request
// cuts it off within one; `previous` is waited for first, so sounds never
// overlap.
void play(const QString& path, Playback& self, std::shared_ptr<Playback> previous)
{
    const auto wave = platform::readWaveSound(path);
    pa_simple* stream = nullptr;
    size_t slice = 0;
    if (wave) {
        const pa_sample_spec layout{
            sampleFormat(wave->encoding), uint32_t(wave->rate), uint8_t(wave->channels)};
        slice = pa_usec_to_bytes(20000, &layout);
        // A short buffer, so that a stop reaches the speaker soon.
        const uint32_t any = uint32_t(-1);
        const pa_buffer_attr buffer{any, uint32_t(pa_usec_to_bytes(100000, &layout)), any, any, any};
        int error = 0;
        stream = pa_simple_new(
            nullptr, "Звонибор", PA_STREAM_PLAYBACK, nullptr, "Сигнал", &layout, nullptr, &buffer, &error);
    }
    if (previous)
        previous->thread.join();
    QFile file(path);
    if (stream && file.open(QIODevice::ReadOnly) && file.seek(wave->dataOffset)) {
        int error = 0;
        bool written = true;
        for (qint64 left = wave->dataSize; left > 0 && written && !self.stop;) {
            const QByteArray data = file.read(qMin<qint64>(left, qint64(slice)));
            written = !data.isEmpty()
                && pa_simple_write(stream, data.constData(), size_t(data.size()), &error) == 0;
            left -= data.size();
        }
        if (self.stop)
            pa_simple_flush(stream, &error);
        else if (written)
            pa_simple_drain(stream, &error);
    }
    if (stream)
        pa_simple_free(stream);
    self.finished = true;
}

// A fresh connection per sound costs a few milliseconds and comes back by
// itself when the sound server does: one kept for the program's life would
// be lost for good when the server restarts, or stay missing when the
// program started first.
class PulseSoundPlayer : public QObject, public platform::SoundPlayer {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zvonibor.SoundPlayer/1.0")
    Q_INTERFACES(platform::SoundPlayer)

public:
    ~PulseSoundPlayer() override
    {
        if (!current_)
            return;
        current_->stop = true;
        // A sound server that hangs must not hang the program's exit.
        for (int i = 0; i < 100 && !current_->finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (current_->finished)
            current_->thread.join();
        else
            current_->thread.detach();
    }

    void playAsync(const QString& path) override
    {
        auto next = std::make_shared<Playback>();
        auto previous = std::move(current_);
        if (previous)
            previous->stop = true;
        // The thread keeps its own Playback alive; the player keeps the last.
        next->thread = std::thread(
            [file = QFileInfo(path).absoluteFilePath(), next, previous = std::move(previous)]() mutable {
                play(file, *next, std::move(previous));
            });
        current_ = std::move(next);
    }

private:
    std::shared_ptr<Playback> current_;
};

} // namespace

#include "PulseSoundPlayer.moc"
