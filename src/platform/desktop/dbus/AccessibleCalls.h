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

// Changing: texts, values and actions.
std::optional<QDBusMessage> refuseChange(const QDBusMessage& call, QAccessibleInterface* object);

} // namespace platform
