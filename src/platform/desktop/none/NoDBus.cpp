// Built where the system has no D-Bus: no panels to show the icon over it,
// and no accessibility bus to guard or to tell of waiting windows.
#include "platform/desktop/AccessibilityGuard.h"
#include "platform/desktop/AccessibleInput.h"
#include "platform/desktop/Environment.h"
#include "platform/desktop/Tray.h"

namespace platform {

void prepareSessionBus() {}

Tray* makePanelTray(QMenu*, QObject*)
{
    return nullptr;
}

void guardAccessibilityBus() {}

void tellNameChanged(QObject*) {}

void tellDescriptionChanged(QObject*) {}

void setWaitingWindows(const QList<QWidget*>&) {}

} // namespace platform
