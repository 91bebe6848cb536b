#pragma once

#include <QList>

class QWidget;

namespace platform {

// The program's windows that wait for its modal window now, all of them,
// each time that changes. Over the accessibility bus their controls then
// take no input, as they take no mouse or keys: every action, value change
// and edit (but copying text) is refused with AccessDenied, and they read as
// neither sensitive nor enabled; clients are told so as a window begins to
// wait and when it is done. For the systems where Qt speaks AT-SPI, with
// guardAccessibilityBus.
void setWaitingWindows(const QList<QWidget*>& windows);

} // namespace platform
