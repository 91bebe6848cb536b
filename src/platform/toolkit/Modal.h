#pragma once

class QWidget;

namespace platform {

// Shows a window modally and returns when it hides. Meanwhile the program's
// other windows take no input, also those shown in the meantime, while the
// clock, timers and the notification-area icon with its menu keep working (a
// window made modal by Qt would block the icon too).
void execModal(QWidget* window);

// The innermost window shown by execModal, or nullptr.
QWidget* currentModal();

} // namespace platform
