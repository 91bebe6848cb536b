#pragma once

#include <QString>
#include <QtPlugin>

#include <chrono>

namespace platform {

// What a request does when its file cannot be played: nothing, or the
// program's own tone in its place, so that a ring is heard all the same.
enum class IfUnplayable { Silence, PlayTone };

// The longest a ring waits for its file's first sound before it sounds the
// tone instead: a hung or very slow file system must not leave it silent.
// A disk that is merely cold answers within a few tens of milliseconds.
constexpr std::chrono::milliseconds kRingStartBound{500};

// Asynchronous playback of a WAV file: returns at once; a new request cuts off
// any sound in progress and starts the new one from its beginning; nothing
// else stops a sound early; failures are silent. An empty path names no file:
// the tone, if asked for, is played without looking for one. A request that
// plays the tone when unplayable plays it too when its file has not given its
// first sound within kRingStartBound. Used from the UI thread only.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Makes ready, ahead of the first sound, what playing takes (a thread,
    // memory), so that a limit on processes or memory reached later can't
    // keep a sound from playing. Each request tries again what failed.
    virtual void prepare() = 0;
    virtual void playAsync(const QString& path, IfUnplayable ifUnplayable) = 0;
    // Drops every request not yet heard (one still reading its file, or
    // waiting for a sound server that does not answer); a sound already
    // playing plays on.
    virtual void dropUnstarted() = 0;
};

// The program's one player, created at its first use so start-up stays fast.
// It lives in the module zvonibor_sound, looked up in the application's
// library paths and beside the installed program; without the module nothing
// plays.
SoundPlayer& soundPlayer();
// Makes the player and prepares it ahead of its first sound, which then
// starts without waiting for the sound libraries to load, and plays under
// limits reached since.
void preloadSoundPlayer();
// For tests; nullptr restores the real player.
void installSoundPlayer(SoundPlayer* player);

} // namespace platform

Q_DECLARE_INTERFACE(platform::SoundPlayer, "org.zvonibor.SoundPlayer/3.0")
