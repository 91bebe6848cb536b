#include "platform/desktop/DisplayServer.h"

#include <QtGlobal>

namespace platform {

// Wayland lets no client place its windows or keep them above others, and the
// main window's edge clamps and "stay on top" rely on both; XWayland allows them.
QByteArray preferredPlatform(const DisplayEnvironment& environment)
{
    const bool wayland = !environment.waylandDisplay.isEmpty() || environment.sessionType == "wayland";
    if (!wayland || environment.xDisplay.isEmpty() || !environment.qpaPlatform.isEmpty())
        return {};
    for (const QString& argument : environment.arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")
            || argument.startsWith(QLatin1String("-platform="))
            || argument.startsWith(QLatin1String("--platform=")))
            return {};
    }
    return "xcb";
}

void choosePlatform(int argc, char** argv)
{
    DisplayEnvironment environment{qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"),
        qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"), {}};
    for (int i = 1; i < argc; ++i)
        environment.arguments << QString::fromLocal8Bit(argv[i]);
    const QByteArray platform = preferredPlatform(environment);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace platform
