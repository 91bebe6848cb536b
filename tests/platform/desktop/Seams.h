#pragma once

#include "platform/desktop/Files.h"
#include "platform/desktop/Sound.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <random>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The seed a randomised test replays from the environment variable, or a
// fresh one.
inline quint64 seedFromEnvironment(const char* variable)
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable(variable).toULongLong(&ok);
    return ok ? seed : std::random_device{}();
}

// Runs events until a timer of `ms` has expired `count` times.
inline void runEventsFor(int count, int ms = 5)
{
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    int expiries = 0;
    QObject::connect(&reference, &QTimer::timeout, [&] {
        if (++expiries == count)
            loop.quit();
    });
    reference.start(ms);
    loop.exec();
}

// Keeps the paths it was asked to play, and what to do if each cannot be
// played, instead of playing them.
struct RecordingPlayer : platform::SoundPlayer {
    QStringList played;
    QList<platform::IfUnplayable> ifUnplayable;
    // How many times the requests not yet heard were dropped.
    int drops = 0;
    int prepares = 0;

    RecordingPlayer() { platform::installSoundPlayer(this); }
    ~RecordingPlayer() override { platform::installSoundPlayer(nullptr); }
    void prepare() override { ++prepares; }
    void playAsync(const QString& path, platform::IfUnplayable orElse) override
    {
        played << path;
        ifUnplayable << orElse;
    }
    void dropUnstarted() override { ++drops; }
};

// A file system that answers no look-up until released, as a hung network
// mount does; then the real one answers.
class HungFileSystem {
public:
    HungFileSystem()
    {
        platform::installFileLookUp([this](const QString& path) {
            if (!released_)
                return platform::FileLook::NoAnswer;
            return platform::fileExists(path) ? platform::FileLook::Found : platform::FileLook::Missing;
        });
    }
    ~HungFileSystem() { platform::installFileLookUp({}); }
    void release() { released_ = true; }

private:
    bool released_ = false;
};

// A fresh working directory with a wav folder, for the time of a test.
struct RunFolder {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    explicit RunFolder(const QStringList& sounds = {QStringLiteral("Alarm 1")})
    {
        QDir(dir.path()).mkdir(QStringLiteral("wav"));
        for (const QString& name : sounds)
            addSound(name);
        QDir::setCurrent(dir.path());
    }
    ~RunFolder() { QDir::setCurrent(previous); }

    QString soundPath(const QString& name) const
    {
        return dir.filePath(QStringLiteral("wav/") + name + QStringLiteral(".wav"));
    }
    void addSound(const QString& name)
    {
        QFile file(soundPath(name));
        file.open(QIODevice::WriteOnly);
        file.write("RIFF");
    }
    void removeSound(const QString& name) { QFile::remove(soundPath(name)); }
};

#ifdef Q_OS_UNIX
// A FIFO that nothing writes to, so that opening it to read blocks: tells
// whether a step opened it, releasing any such reader at once.
struct SilentFifo {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("silent.wav"));

    SilentFifo() { mkfifo(QFile::encodeName(path).constData(), 0600); }

    bool openedDuring(const std::function<void()>& step) const
    {
        std::atomic_bool done{false};
        std::atomic_bool opened{false};
        std::thread writer([&] {
            const QByteArray name = QFile::encodeName(path);
            // Opening to write without blocking succeeds only while a reader waits.
            while (!done) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        step();
        done = true;
        writer.join();
        return opened;
    }
};
#endif
