#include "platform/Sound.h"

#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <memory>

namespace {

// QSoundEffect waits for ever for the rest of a file that ends early, and the
// next request then blocks until it comes; so only a RIFF/WAVE file whose
// format and sound data are all there is handed to it.
bool isCompleteWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE")
        return false;
    bool format = false;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
        const qint64 end = file.pos() + size;
        if (end > file.size())
            return false;
        if (header.startsWith("data"))
            return format;
        if (header.startsWith("fmt "))
            format = size >= 16;
        file.seek(end + (size & 1));
    }
}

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
        if (!isCompleteWave(file))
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
