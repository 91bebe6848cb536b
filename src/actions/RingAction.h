#pragma once

#include <QString>

// The sound file of a name in the sound list, relative to the working
// directory: "wav" + separator + name + ".wav".
QString SignalFilePath(const QString& name);

// The error shown when a sound file is missing.
QString missingSoundText(const QString& path);
