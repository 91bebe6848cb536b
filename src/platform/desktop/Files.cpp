/*
 * Tells whether a path names something other than a folder, either by asking the file system
 * directly or through a helper with a deadline; an installed look-up replaces only the second way.
 */
#include "platform/desktop/Files.h"

#include "platform/desktop/DecoderProcess.h"

#include <QFileInfo>

namespace platform {

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link is still an entry of that name.
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

namespace {

std::function<FileLook(const QString&)> installedLookUp;

} // namespace

FileLook lookUpFile(const QString& path, std::chrono::milliseconds bound)
{
    // The bound is not passed on: an installed look-up answers in its own time.
    if (installedLookUp)
        return installedLookUp(path);
    const std::optional<bool> found = fileExistsInHelper(path, std::chrono::steady_clock::now() + bound);
    if (!found)
        return FileLook::NoAnswer;
    return *found ? FileLook::Found : FileLook::Missing;
}

void installFileLookUp(std::function<FileLook(const QString&)> lookUp)
{
    installedLookUp = std::move(lookUp);
}

} // namespace platform
