// Built where the system has no X11: no system tray, and no window manager
// to ask beyond Qt's reach.
#include "platform/desktop/Environment.h"
#include "platform/desktop/Tray.h"
#include "platform/desktop/WindowManager.h"

#include <QMargins>

namespace platform {

void prepareX11() {}

Tray* makeX11Tray(QObject*)
{
    return nullptr;
}

void skipTaskbar(QWidget*) {}

void markModal(QWidget*) {}

QMargins expectedFrame(QWidget*)
{
    return {};
}

} // namespace platform
