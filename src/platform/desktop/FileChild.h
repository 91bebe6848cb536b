#pragma once

#include <QIODevice>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// A file system that stops answering (a hung network or FUSE mount) holds
// whoever asks it, in the kernel, where even the end of the process waits for
// it. So the questions below are put to a child process of their own, which
// the caller leaves waiting when the answer is late: the caller never waits
// past its deadline or its stop, and the program can always end. A child so
// left that has not ended a moment later (20 ms) holds back every other: none
// is started and the answer is "none", so a hung file system holds one
// process, not one for each ring.
// Where no child can be had (a limit on processes), the caller asks itself.

// Whether the path names an entry that is not a folder (fileExists), asked
// in a child; nothing when its file system did not answer by `deadline`.
std::optional<bool> fileExistsInChild(const QString& path, Deadline deadline);

// The regular file at the path opened to read by a child, which then makes
// every read; nothing for anything but a regular file, as a pipe or a device
// named like a sound may block or never end. A read or the opening that has
// not been answered by `deadline` (which the caller may move while the file
// is open) or once `stop` is set fails, and so does every one after it.
std::unique_ptr<QIODevice> openInChild(
    const QString& path, const std::atomic_bool& stop, const Deadline& deadline);

} // namespace platform
