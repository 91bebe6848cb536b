#pragma once

#include <QString>

namespace platform {

// True when an entry exists at the path and is not a folder; relative paths
// from the current working directory. A backslash separates folders, as in
// the program's own paths ("wav\Alarm 1.wav").
bool fileExists(const QString& path);

// Asynchronous playback of a WAV file: returns at once; a new request cuts off
// any sound in progress and starts the new one from its beginning; nothing
// stops a sound early; failures are silent. Used from the UI thread only.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playAsync(const QString& path) = 0;
};

// The program's one player, created at its first use so start-up stays fast.
SoundPlayer& soundPlayer();
// For tests; nullptr restores the real player.
void installSoundPlayer(SoundPlayer* player);

} // namespace platform
