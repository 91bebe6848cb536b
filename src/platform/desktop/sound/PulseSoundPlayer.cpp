#include "platform/desktop/DecoderProcess.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/sound/DecodedSound.h"

#include <QFileInfo>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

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

// A connection to the sound server, made for each sound, so that a server
// that was missing or restarted since the last sound is found again.
struct EndConnection {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
using Connection = std::unique_ptr<pa_context, EndConnection>;

// WORKAROUND(libpulse 16.1, Debian 12's; unreported): libpulse maps a pool
// of 64 MiB for each connection and, sharing memory, two of the server's as
// large; it takes the server's memfd and a ring buffer's two eventfds as it
// sets up. Under a limit on memory or descriptors such a set-up fails or
// stalls, and leaves those descriptors open. An alarm's sound needs none of
// it: without shared memory the samples go through the connection's socket.
// Can go: once libpulse closes what a failed set-up took and a pool can be
// sized for one connection.
Connection newConnection(pa_mainloop_api* api)
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Звонибор");
    pa_proplist_sets(properties, PA_PROP_CONTEXT_FORCE_DISABLE_SHM, "yes");
    Connection connection(pa_context_new_with_proplist(api, nullptr, properties));
    pa_proplist_free(properties);
    return connection;
}

// One sound on its way to the sound server, over a connection of its own.
// Nothing in it waits: the player's thread runs its events and calls
// advance().
class Playback {
public:
    Playback(Connection connection, Sound sound)
        : sound_(std::move(sound))
        , context_(std::move(connection))
    {
    }
    ~Playback()
    {
        if (drain_)
            pa_operation_unref(drain_);
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Takes every step that the connection's state allows; false once the
    // sound has played out or cannot be played.
    bool advance()
    {
        const pa_context_state_t connection = pa_context_get_state(context_.get());
        if (!PA_CONTEXT_IS_GOOD(connection))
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

    // The connection of a sound cut off before it had a stream, for the
    // next sound: a server that does not answer (stopped, or swamped) holds
    // one connection for all the requests it keeps waiting, not one each
    // (its backlog takes five), and plays the last of them once it answers.
    Connection handOver()
    {
        if (stream_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get())))
            return nullptr;
        return std::move(context_);
    }

private:
    bool connectStream()
    {
        // A short buffer keeps the sink's latency short while it plays; at
        // the lowest rates it holds one frame.
        const uint32_t any = uint32_t(-1);
        const size_t length = qMax(pa_usec_to_bytes(100000, &sound_.layout), pa_frame_size(&sound_.layout));
        const pa_buffer_attr buffer{any, uint32_t(length), any, any, any};
        stream_ = pa_stream_new(context_.get(), "Сигнал", &sound_.layout, &sound_.channels);
        return stream_
            && pa_stream_connect_playback(
                   stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr)
            == 0;
    }

    // Hands the server as much as it asks for, decoded straight into blocks
    // of the connection's pool, which is there from the connection's making
    // on: a write allocates nothing.
    bool write()
    {
        const size_t frame = pa_frame_size(&sound_.layout);
        for (;;) {
            size_t room = pa_stream_writable_size(stream_);
            if (room == size_t(-1))
                return false;
            if (room < frame || decoded_)
                return true;
            void* block = nullptr;
            if (pa_stream_begin_write(stream_, &block, &room) < 0 || room < frame)
                return false;
            const qint64 wanted = qint64(room / frame);
            const qint64 got = qMax<qint64>(sound_.decoded->read(static_cast<float*>(block), wanted), 0);
            // A file that shrank, or whose rest cannot be decoded, ends its
            // sound there.
            decoded_ = got < wanted;
            if (got == 0)
                pa_stream_cancel_write(stream_);
            else if (pa_stream_write(stream_, block, size_t(got) * frame, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return false;
        }
    }

    Sound sound_;
    Connection context_;
    pa_stream* stream_ = nullptr;
    pa_operation* drain_ = nullptr;
    bool decoded_ = false; // all of the sound handed over
};

// One thread of its own plays the sounds, one at a time: a request waits for
// it, and a newer one takes the place of one still waiting. Everything that
// thread does gives way at once to a newer request, so the last one asked for
// is the one heard; and it holds at most two connections to the server, the
// sound just cut off and the one taking over, and a third made ahead, not yet
// connected, for the next sound.
class PulseSoundPlayer : public QObject, public platform::SoundPlayer {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zvonibor.SoundPlayer/3.0")
    Q_INTERFACES(platform::SoundPlayer)

public:
    ~PulseSoundPlayer() override
    {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                ending_ = true;
                stop_ = true;
            }
            pa_mainloop_wakeup(loop_);
            thread_.join();
        }
        if (loop_)
            pa_mainloop_free(loop_);
    }

    void prepare() override
    {
        startThread();
        platform::prepareReaping();
    }

    void playAsync(const QString& path, IfUnplayable ifUnplayable) override
    {
        {
            const std::lock_guard lock(mutex_);
            waiting_
                = Request{QFileInfo(path).absoluteFilePath(), ifUnplayable, std::chrono::steady_clock::now()};
            stop_ = true;
        }
        if (startThread())
            pa_mainloop_wakeup(loop_);
    }

    void dropUnstarted() override
    {
        {
            const std::lock_guard lock(mutex_);
            waiting_.reset();
            if (!heard_)
                stop_ = true;
        }
        if (thread_.joinable())
            pa_mainloop_wakeup(loop_);
    }

private:
    // Makes the thread and its loop, unless they are there; false when they
    // can't be had (a limit on processes, descriptors or memory): the next
    // request tries again.
    bool startThread()
    {
        if (thread_.joinable())
            return true;
        if (!loop_)
            loop_ = pa_mainloop_new();
        if (!loop_)
            return false;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    void run()
    {
        // The sound cut off last, kept until the next one plays.
        std::unique_ptr<Playback> cutOff;
        while (const auto request = next()) {
            std::unique_ptr<Playback> playback = start(*request, cutOff);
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
            } else if (playback && newerWaiting()) {
                next_ = playback->handOver();
            }
        }
        next_.reset();
    }

    // The request's sound on its way, or nothing when it has none or the
    // player finds no room for it. The connection comes first: under a
    // limit on descriptors the tone is heard when the file can't be read.
    std::unique_ptr<Playback> start(const Request& request, std::unique_ptr<Playback>& cutOff)
    {
        if (!next_) {
            // Where there is no room for another connection, there is
            // room for one in place of the sound cut off.
            cutOff.reset();
            next_ = newConnection(pa_mainloop_get_api(loop_));
        }
        if (!next_
            || (pa_context_get_state(next_.get()) == PA_CONTEXT_UNCONNECTED
                && pa_context_connect(next_.get(), nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)) {
            next_.reset();
            return nullptr;
        }
        try {
            if (auto sound = soundFor(request, stop_))
                return std::make_unique<Playback>(std::move(next_), std::move(*sound));
        } catch (const std::bad_alloc&) {
        }
        next_.reset();
        return nullptr;
    }

    // Waits for the next request; nothing when the player ends. The next
    // sound's connection is made meanwhile, and with it its pool: a limit
    // on memory reached later can't keep a ring from it.
    std::optional<Request> next()
    {
        for (;;) {
            if (next_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(next_.get())))
                next_.reset();
            if (!next_)
                next_ = newConnection(pa_mainloop_get_api(loop_));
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

    bool newerWaiting()
    {
        const std::lock_guard lock(mutex_);
        return waiting_.has_value();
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

    pa_mainloop* loop_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::optional<Request> waiting_;
    std::atomic_bool stop_{false}; // a request waits, one not yet heard is dropped, or the player ends
    bool ending_ = false;
    bool heard_ = false; // the sound taken last has started
    // The next sound's connection: made ahead, or one that a sound cut off
    // before its stream left connecting. Used on the player's thread only.
    Connection next_;
};

} // namespace

#include "PulseSoundPlayer.moc"
