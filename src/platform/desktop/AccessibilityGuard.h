#pragma once

class QObject;

namespace platform {

// Puts a guard where Qt's AT-SPI bridge serves the program's accessible
// objects, as soon as Qt is on the accessibility bus and before the bridge
// registers there.
// WORKAROUND(Qt 6.4.2, unreported): Qt's bridge reads every argument a call
// should carry without checking that it came, and any client that leaves one
// out ends the program: org.freedesktop.DBus.Properties.GetAll, with one
// argument where Get has two, did so up to Qt 6.9.1; a method call short of
// arguments still does. Can go: once the bridge checks a call's signature.
// The calls the bridge answers wrongly are in AccessibleCalls.h, each tagged. The guard answers GetAll with
// what Get gives for each property, turns away with a D-Bus error any call whose arguments differ from what
// the bridge declares, and hands everything else to the bridge. Interfaces the bridge answers on every
// object, Component and Action, count as declared everywhere. The guard also holds the program's own rule for
// the windows that wait for a modal window (setWaitingWindows). For the systems where Qt speaks AT-SPI; call
// once the application object exists. ZVONIBOR_ACCESSIBILITY_GUARD=off in the environment leaves the bridge's
// answers alone but for that rule, to compare what it answers by itself.
void guardAccessibilityBus();

// WORKAROUND(Qt 6.4.2, unreported): the bridge tells screen readers of a
// changed name or description with the object in place of the new text, and
// Orca drops such a notice as bad content: a description that changes on the
// focused control (the arm box's alarm time) is never heard. These tell it
// again, with the text, after the bridge. Can go: once the bridge's notice
// carries the text.
void tellNameChanged(QObject* object);
void tellDescriptionChanged(QObject* object);

} // namespace platform
