#include "platform/desktop/DecoderProcess.h"

#include "platform/desktop/Files.h"
#include "platform/desktop/decoder/Protocol.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace std::chrono;

// How often a wait looks at its stop.
constexpr milliseconds kSlice{10};
// How long a new helper waits for one killed to end.
constexpr milliseconds kKilledGrace{20};
// How often helpers handed over are looked at until they are reaped.
constexpr milliseconds kReapEvery{50};

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool isHelper(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

std::mutex pathMutex;
std::string chosenPath;

// The helper beside the code that asks (the sound module lies beside it,
// in the build's run folder and installed), else beside the program, else
// in the folder the sound module is installed to.
std::string helperPath()
{
    const std::lock_guard lock(pathMutex);
    if (!chosenPath.empty())
        return chosenPath;
    std::vector<std::string> folders;
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&helperPath), &self) && self.dli_fname && self.dli_fname[0] == '/')
        folders.push_back(folderOf(self.dli_fname));
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        const std::string folder = folderOf(std::string(program, size_t(length)));
        folders.push_back(folder);
        folders.push_back(folder + "/" ZVONIBOR_SOUND_MODULE_DIR);
    }
    for (const std::string& folder : folders)
        if (const std::string path = folder + "/" + decoder::kHelperName; isHelper(path))
            return chosenPath = path;
    return {};
}

// Helpers the program is done with, until they are reaped: those killed
// before they had answered, and those that had.
struct Children {
    std::mutex mutex;
    std::condition_variable handedOver;
    std::vector<pid_t> killed;
    std::vector<pid_t> answered;
    bool reaper = false;
};

// Never destroyed: the reaper may still run while the program ends.
Children& children()
{
    static auto* const all = new Children;
    return *all;
}

void reap(std::vector<pid_t>& pids)
{
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// One thread reaps what is handed over, looking again and again while any
// is left, and sleeps while none is. Without it (a limit on threads) the
// next helper's start reaps them.
void reapHandedOver(Children& all)
{
    std::unique_lock lock(all.mutex);
    for (;;) {
        all.handedOver.wait(lock, [&all] { return !all.killed.empty() || !all.answered.empty(); });
        lock.unlock();
        std::this_thread::sleep_for(kReapEvery);
        lock.lock();
        reap(all.killed);
        reap(all.answered);
    }
}

// With all.mutex held.
void startReaper(Children& all)
{
    if (!all.reaper)
        try {
            std::thread([&all] { reapHandedOver(all); }).detach();
            all.reaper = true;
        } catch (const std::exception&) {
        }
}

void handOver(pid_t pid, bool answered)
{
    Children& all = children();
    const std::lock_guard lock(all.mutex);
    (answered ? all.answered : all.killed).push_back(pid);
    startReaper(all);
    all.handedOver.notify_one();
}

// Whether every helper killed has ended by `until`. One killed while it
// reads a file system that answers, or while libsndfile loops, ends at once;
// one that its file system holds does not.
bool killedEnded(Deadline until)
{
    Children& all = children();
    for (;;) {
        {
            const std::lock_guard lock(all.mutex);
            reap(all.answered);
            reap(all.killed);
            if (all.killed.empty())
                return true;
        }
        if (steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

} // namespace

DecoderProcess::Start DecoderProcess::start(const char* question, const QString& path, Deadline deadline)
{
    if (!killedEnded(std::min(deadline, steady_clock::now() + kKilledGrace)))
        return Start::Refused;
    const std::string helper = helperPath();
    int answer[2];
    if (helper.empty() || ::pipe2(answer, O_CLOEXEC) != 0)
        return Start::NoProcess;
    // Nothing of the program's but the pipe: no window, sound connection or
    // other file reaches the helper, and signals do as they would by default.
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, answer[1], STDOUT_FILENO);
    // libsndfile's MPEG decoder tells of every broken frame.
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    QByteArray name = QFile::encodeName(path);
    std::string word = question;
    std::string program = decoder::kHelperName;
    char* arguments[] = {program.data(), word.data(), name.data(), nullptr};
    char* environment[] = {nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, helper.c_str(), &files, &attributes, arguments, environment);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(answer[1]);
    if (failed) {
        ::close(answer[0]);
        return Start::NoProcess;
    }
    pid_ = pid;
    pipe_ = answer[0];
    return Start::Started;
}

std::size_t DecoderProcess::read(void* to, std::size_t size, const std::atomic_bool* stop, Deadline deadline)
{
    auto* const from = static_cast<char*>(to);
    std::size_t done = 0;
    while (done < size && pipe_ >= 0 && !ended_) {
        const auto now = steady_clock::now();
        if ((stop && *stop) || now >= deadline) {
            end();
            break;
        }
        pollfd ready{pipe_, POLLIN, 0};
        const auto wait = std::min(kSlice, ceil<milliseconds>(deadline - now));
        if (::poll(&ready, 1, int(wait.count())) <= 0)
            continue;
        const ssize_t got = ::read(pipe_, from + done, size - done);
        if (got > 0)
            done += size_t(got);
        else if (got == 0)
            ended_ = true;
        else if (errno != EINTR && errno != EAGAIN)
            end();
    }
    return done;
}

DecoderProcess::~DecoderProcess()
{
    end();
}

// Done with the helper: killed, unless it has answered all.
void DecoderProcess::end()
{
    if (pid_ < 0)
        return;
    ::close(std::exchange(pipe_, -1));
    const pid_t pid = std::exchange(pid_, -1);
    const bool answered = ended_;
    if (!answered)
        ::kill(pid, SIGKILL);
    handOver(pid, answered);
}

void prepareReaping()
{
    Children& all = children();
    const std::lock_guard lock(all.mutex);
    startReaper(all);
}

void useDecoderAt(const QString& path)
{
    const std::lock_guard lock(pathMutex);
    chosenPath = QFile::encodeName(path).toStdString();
}

std::optional<bool> fileExistsInHelper(const QString& path, Deadline deadline)
{
    DecoderProcess helper;
    switch (helper.start(decoder::kExists, path, deadline)) {
    case DecoderProcess::Start::Refused: return std::nullopt;
    case DecoderProcess::Start::NoProcess: return fileExists(path);
    case DecoderProcess::Start::Started: break;
    }
    // The answer's byte, then its end.
    char found[2] = {};
    if (helper.read(found, sizeof found, nullptr, deadline) != 1 || !helper.ended())
        return std::nullopt;
    return found[0] == '1';
}

} // namespace platform
