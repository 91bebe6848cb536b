#include "platform/desktop/DecoderProcess.h"
#include "platform/desktop/PcmWave.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/sound/DecodedSound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using platform::DecodedSound;
using platform::IfUnplayable;
using SoundFile = std::shared_ptr<QTemporaryFile>;

// The sound as a 16-bit PCM WAV file, the one encoding QSoundEffect is sure
// to play; nothing without a sound, or once reading was stopped.
SoundFile decodedFile(const std::unique_ptr<DecodedSound>& sound, const std::atomic_bool& stop)
{
    auto file = std::make_shared<QTemporaryFile>();
    if (!sound || !file->open() || !file->write(platform::pcmWaveHeader(sound->rate(), sound->channels(), 0)))
        return nullptr;
    constexpr qint64 kFrames = 4096;
    std::vector<float> samples(size_t(kFrames * sound->channels()));
    qint64 written = 0;
    for (qint64 got; (got = sound->read(samples.data(), kFrames)) > 0; written += got)
        if (!file->write(platform::pcm16(samples.data(), got * sound->channels())))
            return nullptr;
    const QByteArray header = platform::pcmWaveHeader(sound->rate(), sound->channels(), written);
    if (written == 0 || stop || !file->seek(0) || file->write(header) != header.size() || !file->flush())
        return nullptr;
    return file;
}

// Every request gets a fresh QSoundEffect: one told to play again replays a
// moment of what it had buffered from its old place before starting over, and
// one that has played stays bound to its output after the sound server has
// restarted or the output has gone. A fresh one takes the output of the
// moment; with no sound server at all it plays into nothing.
class QtSoundPlayer : public QObject, public platform::SoundPlayer {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zvonibor.SoundPlayer/3.0")
    Q_INTERFACES(platform::SoundPlayer)

public:
    QtSoundPlayer()
    {
        checks_.setMaxThreadCount(1);
        // Kept once made, for rings under a limit on threads reached since.
        checks_.setExpiryTimeout(-1);
    }

    ~QtSoundPlayer() override
    {
        *stop_ = true;
        checks_.clear();
        checks_.waitForDone();
    }

    // The pool makes its thread for its first task.
    void prepare() override
    {
        checks_.start([] {});
        platform::prepareReaping();
    }

    void playAsync(const QString& path, IfUnplayable ifUnplayable) override
    {
        // Ending the old one cuts off the sound in progress, as any request does.
        effect_.reset();
        sound_.reset();
        const quint64 request = ++requests_;
        // The file is decoded off the window's thread, a slow one must not
        // hold the window up; a decoding in progress gives up, and one not
        // yet started is dropped, as only the last request plays.
        *stop_ = true;
        stop_ = std::make_shared<std::atomic_bool>(false);
        checks_.clear();
        const platform::Deadline firstFramesBy = std::chrono::steady_clock::now() + platform::kRingStartBound;
        checks_.start([this, request, path = QFileInfo(path).absoluteFilePath(), ifUnplayable, firstFramesBy,
                          stop = stop_] {
            const SoundFile sound
                = decodedFile(DecodedSound::forRequest(path, ifUnplayable, firstFramesBy, *stop), *stop);
            QMetaObject::invokeMethod(this, [this, request, sound] { play(request, sound); });
        });
    }

    void dropUnstarted() override
    {
        ++requests_;
        *stop_ = true;
        checks_.clear();
        if (effect_ && !effect_->isPlaying()) {
            effect_.reset();
            sound_.reset();
        }
    }

private:
    void play(quint64 request, const SoundFile& sound)
    {
        if (request != requests_ || !sound)
            return;
        sound_ = sound;
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(sound->fileName()));
        // Starts as soon as the file is loaded.
        effect_->play();
    }

    QThreadPool checks_;
    std::shared_ptr<std::atomic_bool> stop_ = std::make_shared<std::atomic_bool>(false);
    // The decoded file that effect_ plays, kept until it is done with.
    SoundFile sound_;
    std::unique_ptr<QSoundEffect> effect_;
    quint64 requests_ = 0;
};

} // namespace

#include "QtSoundPlayer.moc"
