#pragma once

#include <QUrl>
#include <functional>

namespace platform {

// Asks the desktop to open a document or address with the program it
// associates with it. Failures are not reported.
void shellOpen(const QUrl& target);

// Seam for tests: while set, targets go here instead of to the desktop.
void setShellOpener(std::function<void(const QUrl&)> opener);

} // namespace platform
