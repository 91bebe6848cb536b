#include "platform/desktop/FileChild.h"

#include "platform/desktop/Files.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Today's way to open a sound file, for where no child can be had.
std::unique_ptr<QIODevice> openHere(const QString& path)
{
    auto file = std::make_unique<QFile>();
    constexpr auto mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && file->open(fd, mode, QFileDevice::AutoCloseHandle))
        return file;
    ::close(fd);
    return nullptr;
#else
    if (QFileInfo(path).isFile() && file->open(path, mode))
        return file;
    return nullptr;
#endif
}

#ifdef Q_OS_UNIX

constexpr qint64 kChunk = 64 * 1024;
// How often a wait looks at its stop.
constexpr std::chrono::milliseconds kSlice{10};
// How long a new child waits for one left waiting to end.
constexpr std::chrono::milliseconds kLeftWaitingGrace{20};

enum class Question : char { Exists, Open };

// A question about the open file: `length` bytes from `offset`, or, with a
// negative length, its size now (it may grow or shrink while it plays).
struct Ask {
    qint64 offset;
    qint64 length;
};

bool sendAll(int socket, const void* data, size_t size)
{
    for (auto* at = static_cast<const char*>(data); size > 0;) {
        const ssize_t sent = ::send(socket, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        size -= size_t(sent);
    }
    return true;
}

bool receiveAll(int socket, void* data, size_t size)
{
    for (auto* at = static_cast<char*>(data); size > 0;) {
        const ssize_t got = ::recv(socket, at, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

// The child's side. Forked from a process with threads, it makes system
// calls only. It keeps no descriptor of the program's but its socket, so
// that a child left waiting holds no window, pipe or sound connection open.
[[noreturn]] void answer(int socket, const char* path, Question question)
{
    if (socket > 0)
        ::close_range(0, unsigned(socket) - 1, 0);
    ::close_range(unsigned(socket) + 1, ~0U, 0);
    struct stat status {};
    if (question == Question::Exists) {
        // As fileExists: a dangling link is still an entry of that name.
        const char found = ::stat(path, &status) == 0
            ? !S_ISDIR(status.st_mode)
            : ::lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
        sendAll(socket, &found, 1);
        _exit(0);
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const char opened = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!sendAll(socket, &opened, 1) || !opened)
        _exit(0);
    // Not on the stack, which may not grow under a limit on memory.
    static char buffer[kChunk];
    for (Ask ask{}; receiveAll(socket, &ask, sizeof ask);) {
        qint64 got = -1;
        if (ask.length < 0)
            got = ::fstat(fd, &status) == 0 ? qint64(status.st_size) : -1;
        else
            do
                got = ::pread(fd, buffer, size_t(std::min(ask.length, kChunk)), off_t(ask.offset));
            while (got < 0 && errno == EINTR);
        if (!sendAll(socket, &got, sizeof got)
            || (ask.length >= 0 && got > 0 && !sendAll(socket, buffer, size_t(got))))
            break;
    }
    _exit(0);
}

// Children that the program is done with, to be reaped once they end; and
// those left waiting on their file system.
std::mutex children;
std::vector<pid_t> ending;
std::vector<pid_t> leftWaiting;

void reap(std::vector<pid_t>& pids)
{
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Whether every child left waiting has ended by `until`. One left by a newer
// request, or a deadline, on a file system that answers ends a moment later;
// one that its file system holds does not.
bool leftWaitingEnded(Deadline until)
{
    for (;;) {
        {
            const std::lock_guard lock(children);
            reap(ending);
            reap(leftWaiting);
            if (leftWaiting.empty())
                return true;
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The program's side: one child and its socket.
class Child {
public:
    enum class Start { Started, Refused, NoChild };

    Child() = default;
    Child(Child&& other) noexcept
        : pid_(std::exchange(other.pid_, -1))
        , socket_(std::exchange(other.socket_, -1))
        , owed_(other.owed_)
    {
    }
    Child& operator=(Child&&) = delete;
    ~Child() { leave(); }

    Start start(const QString& path, Question question, Deadline deadline)
    {
        const QByteArray name = QFile::encodeName(path);
        if (!leftWaitingEnded(std::min(deadline, std::chrono::steady_clock::now() + kLeftWaitingGrace)))
            return Start::Refused;
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            return Start::NoChild;
        const pid_t pid = ::fork();
        if (pid == 0)
            answer(sockets[1], name.constData(), question);
        ::close(sockets[1]);
        if (pid < 0) {
            ::close(sockets[0]);
            return Start::NoChild;
        }
        pid_ = pid;
        socket_ = sockets[0];
        owed_ = true;
        return Start::Started;
    }

    // Receives the first answer, `size` bytes.
    bool receive(void* to, size_t size, const std::atomic_bool* stop, const Deadline& deadline)
    {
        const bool received = receiveBy(to, size, stop, deadline);
        owed_ = !received;
        return received;
    }

    // Asks about the open file; for a read, `data` gets what it answers.
    bool ask(
        const Ask& ask, qint64& answer, char* data, const std::atomic_bool& stop, const Deadline& deadline)
    {
        if (socket_ < 0 || !sendAll(socket_, &ask, sizeof ask))
            return false;
        owed_ = true;
        if (!receiveBy(&answer, sizeof answer, &stop, deadline)
            || (ask.length >= 0 && answer > 0 && !receiveBy(data, size_t(answer), &stop, deadline)))
            return false;
        owed_ = false;
        return true;
    }

private:
    bool receiveBy(void* to, size_t size, const std::atomic_bool* stop, const Deadline& deadline)
    {
        using namespace std::chrono;
        for (auto* at = static_cast<char*>(to); size > 0;) {
            const auto now = steady_clock::now();
            if (socket_ < 0 || (stop && *stop) || now >= deadline) {
                leave();
                return false;
            }
            pollfd ready{socket_, POLLIN, 0};
            const auto wait = std::min(kSlice, ceil<milliseconds>(deadline - now));
            if (::poll(&ready, 1, int(wait.count())) <= 0)
                continue;
            const ssize_t got = ::recv(socket_, at, size, MSG_DONTWAIT);
            if (got > 0) {
                at += got;
                size -= size_t(got);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                // The child is gone: nothing is owed any more.
                owed_ = false;
                leave();
                return false;
            }
        }
        return true;
    }

    // Done with the child: it ends once it sees its socket closed, or, when
    // it still owes an answer, once its file system lets it.
    void leave()
    {
        if (socket_ < 0)
            return;
        ::close(std::exchange(socket_, -1));
        const std::lock_guard lock(children);
        (owed_ ? leftWaiting : ending).push_back(pid_);
    }

    pid_t pid_ = -1;
    int socket_ = -1;
    bool owed_ = false;
};

class ChildFile final : public QIODevice {
public:
    ChildFile(Child child, const std::atomic_bool& stop, const Deadline& deadline)
        : child_(std::move(child))
        , stop_(stop)
        , deadline_(deadline)
    {
        QIODevice::open(ReadOnly | Unbuffered);
    }

    qint64 size() const override
    {
        qint64 size = 0;
        return child_.ask(Ask{0, -1}, size, nullptr, stop_, deadline_) ? size : 0;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize) {
            const Ask ask{pos() + done, std::min(maxSize - done, kChunk)};
            qint64 got = 0;
            if (!child_.ask(ask, got, data + done, stop_, deadline_))
                return done > 0 ? done : -1;
            if (got <= 0)
                return done > 0 || got == 0 ? done : -1;
            done += got;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable Child child_;
    const std::atomic_bool& stop_;
    const Deadline& deadline_;
};

#endif

} // namespace

std::optional<bool> fileExistsInChild(const QString& path, Deadline deadline)
{
#ifdef Q_OS_UNIX
    Child child;
    switch (child.start(path, Question::Exists, deadline)) {
    case Child::Start::Refused: return std::nullopt;
    case Child::Start::NoChild: return fileExists(path);
    case Child::Start::Started: break;
    }
    char found = 0;
    if (!child.receive(&found, 1, nullptr, deadline))
        return std::nullopt;
    return found != 0;
#else
    Q_UNUSED(deadline);
    return fileExists(path);
#endif
}

std::unique_ptr<QIODevice> openInChild(
    const QString& path, const std::atomic_bool& stop, const Deadline& deadline)
{
#ifdef Q_OS_UNIX
    Child child;
    switch (child.start(path, Question::Open, deadline)) {
    case Child::Start::Refused: return nullptr;
    case Child::Start::NoChild: return openHere(path);
    case Child::Start::Started: break;
    }
    char opened = 0;
    if (!child.receive(&opened, 1, &stop, deadline) || !opened)
        return nullptr;
    return std::make_unique<ChildFile>(std::move(child), stop, deadline);
#else
    Q_UNUSED(stop);
    Q_UNUSED(deadline);
    return openHere(path);
#endif
}

} // namespace platform
