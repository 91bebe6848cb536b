#pragma once

#include <QIcon>
#include <QImage>

namespace platform {

// The icon's picture at a square size a tray asks for, ARGB32: smaller
// sizes scaled down smoothly, larger ones scaled up, so that every tray, X11
// or D-Bus, shows the same pixels at the same size.
QImage trayPicture(const QIcon& icon, int size);

} // namespace platform
