#include "platform/desktop/Environment.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// With no session bus named, D-Bus looks for the user's bus and then forks
// dbus-launch to find one for the display, while start-up waits. Where
// neither can be there, that fork only fails.
bool sessionBusFindable()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return true;
    const QString launcher = QStringLiteral("dbus-launch");
    return !QStandardPaths::findExecutable(launcher).isEmpty()
        || !QStandardPaths::findExecutable(launcher, {QStringLiteral("/usr/bin")}).isEmpty();
}

} // namespace

void prepareSessionBus()
{
    if (!sessionBusFindable())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace platform
