#include "platform/Sound.h"
#include "platform/WaveFile.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

// Every request gets a fresh QSoundEffect: one told to play again replays a
// moment of what it had buffered from its old place before starting over, and
// one that has played stays bound to its output after the sound server has
// restarted or the output has gone. A fresh one takes the output of the
// moment; with no sound server at all it plays into nothing.
class QtSoundPlayer : public QObject, public platform::SoundPlayer {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zvonibor.SoundPlayer/1.0")
    Q_INTERFACES(platform::SoundPlayer)

public:
    void playAsync(const QString& path) override
    {
        // Ending the old one cuts off the sound in progress, as any request does.
        effect_.reset();
        const QString file = QFileInfo(path).absoluteFilePath();
        // QSoundEffect waits for ever for the rest of a file that ends
        // early, and the next request then blocks until it comes.
        if (!platform::readWaveSound(file))
            return;
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(file));
        // Starts as soon as the file is loaded.
        effect_->play();
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace

#include "QtSoundPlayer.moc"
