#pragma once

#include <QString>

// The sound file of a name in the sound list, relative to the working
// directory: "wav" + separator + name + ".wav".
QString SignalFilePath(const QString& name);

// Whether the sound file at a path is there to be played. When it is not,
// an error box says so before this returns.
bool confirmSoundFile(const QString& path);
