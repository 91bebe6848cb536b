#include "platform/desktop/AccessibleInput.h"

#include "platform/desktop/dbus/AccessibleCalls.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kGetState = QStringLiteral("GetState");
// The bits of AT-SPI's state set that a control taking input has.
constexpr uint kEnabled = 1u << 8;
constexpr uint kSensitive = 1u << 24;

QList<QPointer<QWidget>> g_waiting;

bool waits(const QObject* window)
{
    return window && std::any_of(g_waiting.cbegin(), g_waiting.cend(), [window](const QPointer<QWidget>& w) {
        return w == window;
    });
}

// Whether the object is a waiting window or lies in one, as screen readers
// see it: a combo box's list, a window of its own, lies in the combo box's.
bool inWaitingWindow(QAccessibleInterface* object)
{
    for (QAccessibleInterface* o = object; o && o->isValid(); o = o->parent()) {
        if (waits(o->object()))
            return true;
    }
    return false;
}

void tellSensitive(QAccessibleInterface* object, bool sensitive)
{
    tellStateChanged(object, QStringLiteral("enabled"), sensitive);
    tellStateChanged(object, QStringLiteral("sensitive"), sensitive);
}

// What a client that keeps states must learn as the window begins or ends
// to wait: its objects that are not disabled of themselves are now
// sensitive or not.
void tellWindow(QWidget* window, bool sensitive)
{
    QList<QAccessibleInterface*> objects{QAccessible::queryAccessibleInterface(window)};
    while (!objects.isEmpty()) {
        QAccessibleInterface* object = objects.takeLast();
        if (!object || !object->isValid())
            continue;
        if (!object->state().disabled)
            tellSensitive(object, sensitive);
        for (int i = 0; i < object->childCount(); ++i)
            objects.append(object->child(i));
    }
}

// The bridge tells clients of a widget's enabling by the widget's own state,
// from the widget's handler of the change; in a waiting window the widget
// stays insensitive, and they are told so again once the bridge has spoken.
class EnablingWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && watched->isWidgetType()) {
            QMetaObject::invokeMethod(
                this,
                [widget = QPointer<QObject>(watched)] {
                    QAccessibleInterface* object
                        = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
                    if (object && inWaitingWindow(object))
                        tellSensitive(object, false);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void setWaitingWindows(const QList<QWidget*>& windows)
{
    const QList<QPointer<QWidget>> before = g_waiting;
    g_waiting = {windows.cbegin(), windows.cend()};
    static EnablingWatch watch;
    if (g_waiting.isEmpty())
        QCoreApplication::instance()->removeEventFilter(&watch);
    else if (before.isEmpty())
        QCoreApplication::instance()->installEventFilter(&watch);
    if (!QAccessible::isActive())
        return;
    for (QWidget* window : windows) {
        if (!before.contains(window))
            tellWindow(window, false);
    }
    for (QWidget* window : before) {
        if (window && !windows.contains(window))
            tellWindow(window, true);
    }
}

bool isUserChange(const QDBusMessage& call)
{
    const QString interface = call.interface();
    const QString member = call.member();
    if (interface == QLatin1String("org.a11y.atspi.EditableText"))
        return member != QLatin1String("CopyText");
    if (interface == QLatin1String("org.freedesktop.DBus.Properties"))
        return member == QLatin1String("Set");
    if (interface == QLatin1String("org.a11y.atspi.Value"))
        return member == QLatin1String("SetCurrentValue");
    return interface == QLatin1String("org.a11y.atspi.Action") && member == QLatin1String("DoAction");
}

std::optional<QDBusMessage> refuseDisabled(const QDBusMessage& call, QAccessibleInterface* object)
{
    if (isUserChange(call) && object->state().disabled)
        return call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("The control is disabled"));
    return std::nullopt;
}

std::optional<QDBusMessage> answerWaiting(const QDBusMessage& call, QAccessibleInterface* object)
{
    const bool asksState = call.interface() == kAccessible && call.member() == kGetState;
    if (g_waiting.isEmpty() || !(asksState || isUserChange(call)) || !inWaitingWindow(object))
        return std::nullopt;
    if (!asksState)
        return call.createErrorReply(
            QDBusError::AccessDenied, QStringLiteral("The control's window waits for a modal window"));
    const QDBusMessage state = askBridge(call.path(), kAccessible, kGetState, {});
    if (state.type() == QDBusMessage::ErrorMessage)
        return call.createErrorReply(state.errorName(), state.errorMessage());
    auto bits = qdbus_cast<QList<uint>>(state.arguments().value(0));
    if (!bits.isEmpty())
        bits[0] &= ~(kEnabled | kSensitive);
    return call.createReply(QVariant::fromValue(bits));
}

} // namespace platform
