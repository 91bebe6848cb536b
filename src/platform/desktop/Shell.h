#pragma once

#include <QUrl>
#include <chrono>
#include <functional>

namespace platform {

// How long an opening counts as starting at most when its launcher goes on:
// xdg-open without a desktop of its own waits for the viewer to end.
constexpr std::chrono::milliseconds kShellStartBound{3000};

// Asks the desktop to open a document or address with the program it
// associates with it, through xdg-open. Failures are not reported. A target
// asked again while its opening is still starting (its launcher has not
// ended, for kShellStartBound at most) is not opened again, as a box the same
// as one still open is not shown again: a flood of the same command opens
// one viewer.
void shellOpen(const QUrl& target);
// Whether the target's opening is still starting, so that asking again would
// open nothing: a caller need not look the target up first.
bool shellOpening(const QUrl& target);

// Seam for tests: while set, targets go here instead of to the desktop.
void setShellOpener(std::function<void(const QUrl&)> opener);

} // namespace platform
