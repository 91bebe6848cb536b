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

// fileExists asked on a thread of its own, so that a file system that does
// not answer (a hung network mount) holds the caller at most `bound`. While
// an earlier look still waits for its answer the answer is NoAnswer at once:
// a hung file system holds one thread, not one for each ring.
FileLook lookUpFile(const QString& path, std::chrono::milliseconds bound = kFileLookBound);
// For tests: what that thread runs in place of fileExists; empty restores it.
void installFileLookUp(std::function<bool(const QString&)> lookUp);

} // namespace platform
