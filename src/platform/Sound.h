#pragma once

#include <QString>

namespace platform {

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
