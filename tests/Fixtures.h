#pragma once

#include "platform/MessageBox.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Answers message boxes from a script and keeps what they asked.
struct BoxScript {
    QList<int> answers;
    QList<platform::BoxRequest> asked;
    std::function<void(const platform::BoxRequest&)> onAsk;

    BoxScript()
    {
        platform::setBoxAnswerer([this](const platform::BoxRequest& request) {
            asked << request;
            if (onAsk)
                onAsk(request);
            return answers.isEmpty() ? int(platform::IDOK) : answers.takeFirst();
        });
    }
    ~BoxScript() { platform::setBoxAnswerer(nullptr); }

    QStringList texts() const
    {
        QStringList all;
        for (const auto& request : asked)
            all << request.text;
        return all;
    }
};

// Keeps the paths it was asked to play, and what to do if each cannot be
// played, instead of playing them.
struct RecordingPlayer : platform::SoundPlayer {
    QStringList played;
    QList<platform::IfUnplayable> ifUnplayable;

    RecordingPlayer() { platform::installSoundPlayer(this); }
    ~RecordingPlayer() override { platform::installSoundPlayer(nullptr); }
    void playAsync(const QString& path, platform::IfUnplayable orElse) override
    {
        played << path;
        ifUnplayable << orElse;
    }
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
