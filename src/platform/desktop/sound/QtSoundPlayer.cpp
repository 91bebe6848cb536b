#include "platform/desktop/Sound.h"
#include "platform/desktop/WaveFile.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace {

using platform::IfUnplayable;

// Every request gets a fresh QSoundEffect: one told to play again replays a
// moment of what it had buffered from its old place before starting over, and
// one that has played stays bound to its output after the sound server has
// restarted or the output has gone. A fresh one takes the output of the
// moment; with no sound server at all it plays into nothing.
class QtSoundPlayer : public QObject, public platform::SoundPlayer {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zvonibor.SoundPlayer/2.0")
    Q_INTERFACES(platform::SoundPlayer)

public:
    QtSoundPlayer() { checks_.setMaxThreadCount(1); }

    ~QtSoundPlayer() override
    {
        checks_.clear();
        checks_.waitForDone();
    }

    void playAsync(const QString& path, IfUnplayable ifUnplayable) override
    {
        // Ending the old one cuts off the sound in progress, as any request does.
        effect_.reset();
        const quint64 request = ++requests_;
        // The file is looked at off the window's thread, a slow one must not
        // hold the window up; a check not yet started is dropped, as only the
        // last request plays.
        checks_.clear();
        checks_.start([this, request, file = QFileInfo(path).absoluteFilePath(), ifUnplayable] {
            // QSoundEffect waits for ever for the rest of a file that ends
            // early, and the next request then blocks until it comes.
            QString source = platform::readWaveSound(file) ? file : QString();
            if (source.isEmpty() && ifUnplayable == IfUnplayable::PlayTone)
                source = toneFile();
            QMetaObject::invokeMethod(this, [this, request, source] { play(request, source); });
        });
    }

private:
    void play(quint64 request, const QString& file)
    {
        if (request != requests_ || file.isEmpty())
            return;
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(file));
        // Starts as soon as the file is loaded.
        effect_->play();
    }

    // The tone, written once into a file of its own, as QSoundEffect plays
    // files. Called on the checks' thread only.
    QString toneFile()
    {
        if (!tone_) {
            auto tone = std::make_unique<QTemporaryFile>();
            const QByteArray wave = platform::toneWave();
            if (!tone->open() || tone->write(wave) != wave.size() || !tone->flush())
                return {};
            tone_ = std::move(tone);
        }
        return tone_->fileName();
    }

    QThreadPool checks_;
    std::unique_ptr<QTemporaryFile> tone_;
    std::unique_ptr<QSoundEffect> effect_;
    quint64 requests_ = 0;
};

} // namespace

#include "QtSoundPlayer.moc"
