#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// One run of the program's decoding helper, zvonibor-decoder, which answers a
// question about a file on a pipe (decoder/Protocol.h). A file system that
// stops answering (a hung network or FUSE mount) holds whoever asks it, in
// the kernel, where even the end of the process waits for it; a file may make
// libsndfile loop for ever or crash. So the caller never waits past its
// deadline or its stop: it kills the helper and goes on, and the helper is
// reaped once it has ended. One killed that has not ended a moment later
// (20 ms: a file system holds it) holds back every other: none is started,
// so a hung file system holds one process, not one for each ring.
class DecoderProcess {
public:
    enum class Start { Started, Refused, NoProcess };

    DecoderProcess() = default;
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Starts the helper on `question` (decoder::kExists, kDecode) about
    // `path`. NoProcess where none could be started (a limit on processes or
    // descriptors, no helper installed).
    Start start(const char* question, const QString& path, Deadline deadline);
    // Reads up to `size` bytes of the answer, waiting for all of them until
    // the answer ends, `deadline` passes or `stop` is set; how many came.
    // The helper is killed once late or stopped, and nothing more comes.
    std::size_t read(void* to, std::size_t size, const std::atomic_bool* stop, Deadline deadline);
    // Whether the whole answer has been read.
    bool ended() const { return ended_; }

private:
    void end();

    int pid_ = -1;
    int pipe_ = -1;
    bool ended_ = false;
};

// Makes the thread that reaps the helpers ahead of the first one, so that a
// limit on threads or memory reached since leaves them reaped all the same.
// It is made at the first helper's end otherwise.
void prepareReaping();

// Where the helper lies for this process's questions, for the tests; by
// default beside the code asking, or beside the program or in the folder of
// its sound module.
void useDecoderAt(const QString& path);

// Whether the path names an entry that is not a folder (fileExists), asked
// of the helper; nothing when its file system did not answer by `deadline`.
std::optional<bool> fileExistsInHelper(const QString& path, Deadline deadline);

} // namespace platform
