#pragma once

#include <QByteArray>
#include <QStringList>

namespace platform {

// What decides the Qt platform plugin at start-up.
struct DisplayEnvironment {
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray xDisplay;       // DISPLAY, set when XWayland is there
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM, the user's choice
    QStringList arguments;
};

// "xcb" under a Wayland session that offers XWayland and where the user chose
// no platform; otherwise empty, leaving the choice to Qt.
QByteArray preferredPlatform(const DisplayEnvironment& environment);

// Applies preferredPlatform() to this process; call before the application
// object exists.
void choosePlatform(int argc, char** argv);

} // namespace platform
