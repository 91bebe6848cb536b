#pragma once

#include <QString>

namespace platform {

// True when an entry exists at the path and is not a folder; relative paths
// from the current working directory.
bool fileExists(const QString& path);

} // namespace platform
