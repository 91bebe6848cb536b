#pragma once

namespace platform {

// What the process's environment must say before the application object
// exists, for the systems the program is built with.

// Where no session bus can be found, D-Bus is told there is none, so that
// start-up does not fork dbus-launch to look for one.
void prepareSessionBus();

// Settings of Qt's X11 platform that the program's windows need.
void prepareX11();

} // namespace platform
