#pragma once

class QWidget;

namespace platform {

// Shows a window modally and returns when it hides. Meanwhile the program's
// other windows on screen take no input (one shown in the meantime, such as
// an alarm's, does), while the clock, timers and the notification-area icon
// with its menu keep working (a window made modal by Qt would block the icon
// too).
void execModal(QWidget* window);

// The innermost window shown by execModal, or nullptr.
QWidget* currentModal();

} // namespace platform
