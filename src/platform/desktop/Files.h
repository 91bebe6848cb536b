#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace platform {

// True when an entry exists at the path and is not a folder; relative paths
// from the current working directory.
bool fileExists(const QString& path);

// What fileExists says, or that the file system did not say in time.
enum class FileLook { Found, Missing, NoAnswer };

// The longest the window thread waits for a file system to answer: well
// under a clock tick, so that no tick is lost to it.
constexpr std::chrono::milliseconds kFileLookBound{200};

// fileExists asked so that a file system that does not answer (a hung
// network mount) holds the caller at most `bound` (fileExistsInHelper).
FileLook lookUpFile(const QString& path, std::chrono::milliseconds bound = kFileLookBound);
// For tests: what answers in place of the file system; empty restores it.
void installFileLookUp(std::function<FileLook(const QString&)> lookUp);

} // namespace platform
