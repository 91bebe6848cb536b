#pragma once

#include <QMargins>

class QWidget;

namespace platform {

// What the program asks of an X11 window manager beyond Qt's reach. On other
// display servers, or without a window manager, these do nothing.

// Takes a window that has just been shown off the task bar: only the main
// window has an entry there.
void skipTaskbar(QWidget* window);

// Tells the window manager that a window that has just been shown is modal
// for the window it is transient for: it then hands that window's
// activation to this one and keeps this one above it.
void markModal(QWidget* window);

// The frame the window manager will put around a window that is not shown
// yet, as far as it tells; no margins when it does not.
QMargins expectedFrame(QWidget* window);

} // namespace platform
