#include "platform/desktop/Sound.h"
#include "platform/desktop/sound/DecodedSound.h"

#include <QFileInfo>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::DecodedSound;
using platform::IfUnplayable;

struct Request {
    QString path;
    IfUnplayable ifUnplayable;
    platform::Deadline asked;
};

// The sound of a request, decoded as the server asks for it.
struct Sound {
    std::unique_ptr<DecodedSound> decoded;
    pa_sample_spec layout;
    pa_channel_map channels;
};

std::optional<Sound> soundFor(const Request& request, const std::atomic_bool& stop)
{
    auto decoder = DecodedSound::forRequest(
        request.path, request.ifUnplayable, request.asked + platform::kRingStartBound, stop);
    if (!decoder)
        return std::nullopt;
    const pa_sample_spec layout{PA_SAMPLE_FLOAT32NE, uint32_t(decoder->rate()), uint8_t(decoder->channels())};
    Sound sound{std::move(decoder), layout, {}};
    // WAV files give their channels in the order of WAVE_FORMAT_EXTENSIBLE;
    // past the ones it names, as auxiliary channels.
    if (!pa_channel_map_init_extend(&sound.channels, sound.layout.channels, PA_CHANNEL_MAP_WAVEEX)
        || !pa_sample_spec_valid(&sound.layout))
        return std::nullopt;
    return sound;
}

// One sound on its way to the sound server, over a connection of its own,
// made when the sound is asked for: a server that was missing or restarted
// since the last sound is found again. Nothing in it waits: the player's
// thread runs its events and calls advance().
class Playback {
public:
    Playback(pa_mainloop_api* api, Sound sound)
        : sound_(std::move(sound))
        , context_(pa_context_new(api, "Звонибор"))
    {
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            failed_ = true;
    }
    ~Playback()
    {
        if (drain_)
            pa_operation_unref(drain_);
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        // While the connection sets up, the server hands it descriptors (its
        // memory, the wake-ups of a ring buffer) that libpulse leaves open if
        // it is cut off then: it ends once set up, with the player's events.
        if (pa_context_get_state(context_) == PA_CONTEXT_SETTING_NAME)
            pa_context_set_state_callback(context_, endOnceSetUp, nullptr);
        else
            end(context_);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Takes every step that the connection's state allows; false once the
    // sound has played out or cannot be played.
    bool advance()
    {
        const pa_context_state_t connection = pa_context_get_state(context_);
        if (failed_ || !PA_CONTEXT_IS_GOOD(connection))
            return false;
        if (connection != PA_CONTEXT_READY)
            return true;
        if (!stream_ && !connectStream())
            return false;
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state != PA_STREAM_READY)
            return PA_STREAM_IS_GOOD(state);
        if (!decoded_ && !write())
            return false;
        if (!decoded_)
            return true;
        if (!drain_)
            drain_ = pa_stream_drain(stream_, nullptr, nullptr);
        return drain_ && pa_operation_get_state(drain_) == PA_OPERATION_RUNNING;
    }

    bool playing() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

    // Drops what the server holds of the sound, also from the sink's buffer,
    // so that it falls silent at once. The stream stays, and with it the
    // sink's short latency, until the next sound's stream is there.
    void cutOff()
    {
        if (playing())
            if (pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr))
                pa_operation_unref(flush);
    }

private:
    static void end(pa_context* context)
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }

    static void endOnceSetUp(pa_context* context, void*)
    {
        if (pa_context_get_state(context) == PA_CONTEXT_SETTING_NAME)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        end(context);
    }

    bool connectStream()
    {
        // A short buffer keeps the sink's latency short while it plays; at
        // the lowest rates it holds one frame.
        const uint32_t any = uint32_t(-1);
        const size_t length = qMax(pa_usec_to_bytes(100000, &sound_.layout), pa_frame_size(&sound_.layout));
        const pa_buffer_attr buffer{any, uint32_t(length), any, any, any};
        stream_ = pa_stream_new(context_, "Сигнал", &sound_.layout, &sound_.channels);
        return stream_
            && pa_stream_connect_playback(
                   stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr)
            == 0;
    }

    // Hands the server as much as it asks for.
    bool write()
    {
        const size_t frame = pa_frame_size(&sound_.layout);
        for (;;) {
            const size_t room = pa_stream_writable_size(stream_);
            if (room == size_t(-1))
                return false;
            if (room < frame || decoded_)
                return true;
            const qint64 wanted = qint64(room / frame);
            std::vector<float> samples(size_t(wanted) * sound_.layout.channels);
            const qint64 got = qMax<qint64>(sound_.decoded->read(samples.data(), wanted), 0);
            // A file that shrank, or whose rest cannot be decoded, ends its
            // sound there.
            decoded_ = got < wanted;
            if (got > 0
                && pa_stream_write(stream_, samples.data(), size_t(got) * frame, nullptr, 0, PA_SEEK_RELATIVE)
                    < 0)
                return false;
        }
    }

    Sound sound_;
    pa_context* context_;
    pa_stream* stream_ = nullptr;
    pa_operation* drain_ = nullptr;
    bool decoded_ = false; // all of the sound handed over
    bool failed_ = false;
};

// One thread of its own plays the sounds, one at a time: a request waits for
// it, and a newer one takes the place of one still waiting. Everything that
// thread does gives way at once to a newer request, so the last one asked for
// is the one heard; and it holds at most two connections to the server, the
// sound just cut off and the one taking over, but for a moment a third, one
// cut off while it was being set up, until the server's next answer ends it.
class PulseSoundPlayer : public QObject, public platform::SoundPlayer {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zvonibor.SoundPlayer/2.0")
    Q_INTERFACES(platform::SoundPlayer)

public:
    PulseSoundPlayer()
        : loop_(pa_mainloop_new())
    {
    }

    ~PulseSoundPlayer() override
    {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
            stop_ = true;
        }
        pa_mainloop_wakeup(loop_);
        if (thread_.joinable())
            thread_.join();
        pa_mainloop_free(loop_);
    }

    void playAsync(const QString& path, IfUnplayable ifUnplayable) override
    {
        {
            const std::lock_guard lock(mutex_);
            waiting_
                = Request{QFileInfo(path).absoluteFilePath(), ifUnplayable, std::chrono::steady_clock::now()};
            stop_ = true;
        }
        pa_mainloop_wakeup(loop_);
        if (thread_.joinable())
            return;
        // Without a thread (a limit on threads or memory) nothing plays; the
        // next request tries again.
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
    }

    void dropUnstarted() override
    {
        {
            const std::lock_guard lock(mutex_);
            waiting_.reset();
            if (!heard_)
                stop_ = true;
        }
        pa_mainloop_wakeup(loop_);
    }

private:
    void run()
    {
        // The sound cut off last, kept until the next one plays.
        std::unique_ptr<Playback> cutOff;
        while (const auto request = next()) {
            std::unique_ptr<Playback> playback;
            if (auto sound = soundFor(*request, stop_))
                playback = std::make_unique<Playback>(pa_mainloop_get_api(loop_), std::move(*sound));
            while (playback && !stop_ && playback->advance()) {
                if (playback->playing() && markHeard())
                    cutOff.reset();
                runEvents();
            }
            if (!stop_) {
                cutOff.reset();
            } else if (playback && playback->playing()) {
                playback->cutOff();
                cutOff = std::move(playback);
                // Sends the flush out now: the next request may bring no
                // connection whose events would.
                pa_mainloop_iterate(loop_, 0, nullptr);
            }
        }
    }

    // Waits for the next request; nothing when the player ends.
    std::optional<Request> next()
    {
        for (;;) {
            while (!stop_)
                runEvents();
            const std::lock_guard lock(mutex_);
            stop_ = false;
            heard_ = false;
            if (ending_)
                return std::nullopt;
            if (waiting_)
                return std::exchange(waiting_, std::nullopt);
        }
    }

    // The sound is heard from now on, unless it was dropped first.
    bool markHeard()
    {
        const std::lock_guard lock(mutex_);
        if (!stop_)
            heard_ = true;
        return heard_;
    }

    // Runs the connections' events, waiting for one or for a request.
    void runEvents()
    {
        // Preparing clears the wake-ups sent so far, so one that came just
        // before is sent again.
        pa_mainloop_prepare(loop_, -1);
        if (stop_)
            pa_mainloop_wakeup(loop_);
        pa_mainloop_poll(loop_);
        pa_mainloop_dispatch(loop_);
    }

    pa_mainloop* const loop_;
    std::thread thread_;
    std::mutex mutex_;
    std::optional<Request> waiting_;
    std::atomic_bool stop_{false}; // a request waits, one not yet heard is dropped, or the player ends
    bool ending_ = false;
    bool heard_ = false; // the sound taken last has started
};

} // namespace

#include "PulseSoundPlayer.moc"
