/*
 * Passes each target to the installed opener, or to QDesktopServices while there is none.
 */
#include "platform/desktop/Shell.h"

#include <QDesktopServices>

namespace platform {

namespace {
std::function<void(const QUrl&)> g_opener;
} // namespace

void shellOpen(const QUrl& target)
{
    if (g_opener)
        g_opener(target);
    else
        QDesktopServices::openUrl(target);
}

void setShellOpener(std::function<void(const QUrl&)> opener)
{
    // An empty function brings the desktop back.
    g_opener = std::move(opener);
}

} // namespace platform
