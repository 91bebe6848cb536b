#pragma once

#include <QDBusMessage>

#include <optional>

class QAccessibleInterface;

namespace platform {

// The calls that Qt's AT-SPI bridge would get wrong, answered in its place:
// each returns the reply or the error to send for a call that the bridge
// would crash or hang on, answer wrongly or never, or let change what the
// user can't; nothing for a call the bridge answers rightly. The call's
// arguments are those its method declares; the object is the one at its
// path, never null.

// The bridge's own answer to a call on one of its objects: a call to our own
// name on the accessibility bus never leaves the process.
QDBusMessage askBridge(
    const QString& path, const QString& interface, const QString& method, const QList<QVariant>& arguments);

// Reading: tables, texts, values in words and the places of things on the
// screen.
std::optional<QDBusMessage> answerReading(const QDBusMessage& call, QAccessibleInterface* object);

// Changing: edits the bridge would carry out beyond the text's bounds.
std::optional<QDBusMessage> refuseChange(const QDBusMessage& call, QAccessibleInterface* object);

// The program's own rule, apart from the bridge's faults, so that it holds
// whether or not they are seen to: a control that takes no input from the
// mouse and the keys takes none over AT-SPI either. Each gives the answer to
// a call the rule refuses or answers itself, nothing for any other.
// A disabled control takes no change, as it takes no click.
std::optional<QDBusMessage> refuseDisabled(const QDBusMessage& call, QAccessibleInterface* object);
// Nor does a control of a window waiting for a modal window
// (setWaitingWindows), whose state reads as insensitive; whatever the call's
// arguments, which it reads none of.
std::optional<QDBusMessage> answerWaiting(const QDBusMessage& call, QAccessibleInterface* object);

// Whether the call is one by which a user changes a control: an edit of its
// text but a copy, a value or any other property set, or an action.
bool isUserChange(const QDBusMessage& call);

// Tells the clients that keep the object's states that one of them is now
// on or off, by the event the bridge sends for it.
void tellStateChanged(QAccessibleInterface* object, const QString& state, bool on);

} // namespace platform
