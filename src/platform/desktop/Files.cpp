#include "platform/desktop/Files.h"

#include <QFileInfo>

namespace platform {

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link is still an entry of that name.
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

} // namespace platform
