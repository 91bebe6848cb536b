#include "platform/desktop/Files.h"

#include <QFileInfo>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link is still an entry of that name.
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

namespace {

struct Look {
    bool done = false;
    bool found = false;
};

std::mutex looking;
std::condition_variable answered;
// The last look that outlasted its bound, until its answer comes.
std::shared_ptr<Look> unanswered;
std::function<bool(const QString&)> installedLookUp;

} // namespace

FileLook lookUpFile(const QString& path, std::chrono::milliseconds bound)
{
    std::unique_lock lock(looking);
    if (unanswered && !unanswered->done)
        return FileLook::NoAnswer;
    const auto lookUp = installedLookUp ? installedLookUp : fileExists;
    const auto look = std::make_shared<Look>();
    try {
        std::thread([look, path, lookUp] {
            const bool found = lookUp(path);
            const std::lock_guard done(looking);
            look->found = found;
            look->done = true;
            answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: asked here, as without one.
        lock.unlock();
        return lookUp(path) ? FileLook::Found : FileLook::Missing;
    }
    if (!answered.wait_for(lock, bound, [&] { return look->done; })) {
        unanswered = look;
        return FileLook::NoAnswer;
    }
    return look->found ? FileLook::Found : FileLook::Missing;
}

void installFileLookUp(std::function<bool(const QString&)> lookUp)
{
    const std::lock_guard lock(looking);
    installedLookUp = std::move(lookUp);
}

} // namespace platform
