#include "platform/desktop/AccessibilityGuard.h"

#include "platform/desktop/dbus/AccessibleCalls.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QXmlStreamReader>

#include <optional>

namespace platform {

namespace {

// Qt's bridge serves every accessible object below this path, on a connection
// of this name to the accessibility bus; the bridge itself is registered at
// the other path, and the object serving them is a child of it.
const QString kObjectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kBridgePath = QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller");
const QString kBusName = QStringLiteral("a11y");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// What the bridge declares of one AT-SPI interface of an object.
struct Interface {
    QHash<QString, QString> methods; // name -> signature of its arguments
    QHash<QString, bool> properties; // name -> writable
};

QHash<QString, Interface> parseInterfaces(const QString& introspection)
{
    QHash<QString, Interface> interfaces;
    Interface* interface = nullptr;
    QString* arguments = nullptr;
    QXmlStreamReader xml(QLatin1String("<node>") + introspection + QLatin1String("</node>"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        if (xml.name() == QLatin1String("interface")) {
            interface = &interfaces[name];
            arguments = nullptr;
        } else if (interface && xml.name() == QLatin1String("method")) {
            arguments = &interface->methods[name];
        } else if (interface && xml.name() == QLatin1String("property")) {
            interface->properties.insert(
                name, attributes.value(QLatin1String("access")).contains(QLatin1String("write")));
            arguments = nullptr;
        } else if (arguments && xml.name() == QLatin1String("arg")
            && attributes.value(QLatin1String("direction")) != QLatin1String("out")) {
            *arguments += attributes.value(QLatin1String("type"));
        }
    }
    return interfaces;
}

// Read from the introspection data the bridge gives for an object: empty
// when there is no object at that path. The bridge gives the same data for
// objects of the same kind, so each is read once.
QHash<QString, Interface> declaredInterfaces(const QString& introspection)
{
    static QHash<QString, QHash<QString, Interface>> read;
    auto found = read.constFind(introspection);
    if (found == read.constEnd())
        found = read.insert(introspection, parseInterfaces(introspection));
    return *found;
}

// The bridge answers these for every object, whether it declares them or
// not: the application's Component finds the control at a point of the
// screen, and an object without actions has none to list. EditableText, which
// it answers everywhere too by rewriting the object's value, stays where
// declared.
const QStringList kAnsweredEverywhere{
    QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("org.a11y.atspi.Action")};

QString pathOf(QAccessibleInterface* object)
{
    return kObjectsPath + QLatin1Char('/') + QString::number(QAccessible::uniqueId(object));
}

// An object as AT-SPI's events name it: the name of its connection and its
// path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

// The object the bridge serves at a path: the application at "root", any
// other by its number.
QAccessibleInterface* accessibleAt(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    if (name == QLatin1String("root"))
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    bool isNumber = false;
    const QAccessible::Id id = name.toUInt(&isNumber);
    return isNumber ? QAccessible::accessibleInterface(id) : nullptr;
}

// Stands at the bridge's place on the bus, taken before the bridge comes to
// register there: a client that learns of the program at once may call
// before the bridge has finished its start. Every message reaches the bridge
// only once its arguments are the ones the bridge reads.
class BridgeGuard : public QDBusVirtualObject {
public:
    // fixesBridge: whether the calls the bridge gets wrong are answered
    // here; the program's own rule holds either way.
    BridgeGuard(const QDBusConnection& bus, bool fixesBridge)
        : QDBusVirtualObject(QCoreApplication::instance())
        , bus_(bus)
        , fixesBridge_(fixesBridge)
    {
    }

    QString introspect(const QString& path) const override
    {
        return findBridge() ? bridge_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!findBridge())
            return false;
        // Our own calls, which Qt delivers in the process itself while this
        // guard answers GetAll.
        if (message.service() == connection.baseService())
            return bridge_->handleMessage(message, connection);
        // The program's own rule holds whether or not the bridge's faults are
        // seen to; a disabled control's, where they are, once the call's
        // arguments are known good.
        if (QAccessibleInterface* object = accessibleAt(message.path())) {
            std::optional<QDBusMessage> answer = answerWaiting(message, object);
            if (!answer && !fixesBridge_)
                answer = refuseDisabled(message, object);
            if (answer)
                return send(connection, *answer);
        }
        if (!fixesBridge_)
            return bridge_->handleMessage(message, connection);
        const auto interfaces = answeredInterfaces(message.path());
        // Without an object at the path the bridge refuses before reading anything.
        if (interfaces.isEmpty())
            return bridge_->handleMessage(message, connection);
        if (message.interface() == kProperties)
            return answerProperties(message, connection, interfaces);
        if (message.interface().startsWith(QLatin1String("org.a11y.atspi."))) {
            const auto interface = interfaces.constFind(message.interface());
            if (interface == interfaces.constEnd())
                return refuse(message, connection, QDBusError::UnknownInterface,
                    QStringLiteral("The object has no interface %1").arg(message.interface()));
            // The bridge reads a call named after a property's setter as
            // that property's Set, with the value third.
            const QString member = message.member();
            if (member.startsWith(QLatin1String("Set")) && interface->properties.value(member.mid(3)))
                return refuse(message, connection, QDBusError::UnknownMethod,
                    QStringLiteral("%1 is set through %2.Set").arg(member.mid(3), kProperties));
            // A method takes the arguments it declares; those the bridge
            // answers without declaring them take none.
            const QString expected = interface->methods.value(member);
            if (message.signature() != expected)
                return refuse(message, connection, QDBusError::InvalidArgs,
                    QStringLiteral("%1 takes arguments of signature '%2'").arg(member, expected));
            if (QAccessibleInterface* object = accessibleAt(message.path())) {
                std::optional<QDBusMessage> answer = answerReading(message, object);
                if (!answer)
                    answer = refuseChange(message, object);
                if (!answer)
                    answer = refuseDisabled(message, object);
                if (answer)
                    return send(connection, *answer);
            }
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    // What the bridge declares at the path, and the interfaces it answers
    // there all the same; none without an object at the path.
    QHash<QString, Interface> answeredInterfaces(const QString& path) const
    {
        QHash<QString, Interface> interfaces = declaredInterfaces(bridge_->introspect(path));
        if (interfaces.isEmpty())
            return interfaces;
        for (const QString& name : kAnsweredEverywhere) {
            if (!interfaces.contains(name)) {
                if (const std::optional<Interface> declared = declarationOf(name))
                    interfaces.insert(name, *declared);
            }
        }
        return interfaces;
    }

    // An interface as the bridge declares it on the first object of the
    // application's tree that has it; its methods and properties are the
    // same on every object.
    std::optional<Interface> declarationOf(const QString& name) const
    {
        static QHash<QString, Interface> found;
        if (const auto known = found.constFind(name); known != found.constEnd())
            return *known;
        QList<QAccessibleInterface*> objects{
            QAccessible::queryAccessibleInterface(QCoreApplication::instance())};
        while (!objects.isEmpty()) {
            QAccessibleInterface* object = objects.takeFirst();
            if (!object || !object->isValid())
                continue;
            const auto interfaces = declaredInterfaces(bridge_->introspect(pathOf(object)));
            if (const auto declared = interfaces.constFind(name); declared != interfaces.constEnd())
                return *found.insert(name, *declared);
            for (int i = 0; i < object->childCount(); ++i)
                objects.append(object->child(i));
        }
        return std::nullopt;
    }

    // The message counts as handled whether or not its sender is still there.
    static bool send(const QDBusConnection& connection, const QDBusMessage& answer)
    {
        connection.send(answer);
        return true;
    }

    static bool refuse(const QDBusMessage& message, const QDBusConnection& connection,
        QDBusError::ErrorType error, const QString& text)
    {
        return send(connection, message.createErrorReply(error, text));
    }

    // Get, Set and GetAll of a declared property, each with its arguments.
    bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection,
        const QHash<QString, Interface>& interfaces)
    {
        static const QHash<QString, QString> signatures{{QStringLiteral("Get"), QStringLiteral("ss")},
            {QStringLiteral("Set"), QStringLiteral("ssv")}, {QStringLiteral("GetAll"), QStringLiteral("s")}};
        const QString member = message.member();
        const auto signature = signatures.constFind(member);
        if (signature == signatures.constEnd())
            return refuse(message, connection, QDBusError::UnknownMethod,
                QStringLiteral("%1 has no method %2").arg(kProperties, member));
        if (message.signature() != *signature)
            return refuse(message, connection, QDBusError::InvalidArgs,
                QStringLiteral("%1 takes arguments of signature '%2'").arg(member, *signature));
        const QList<QVariant> arguments = message.arguments();
        const QString interfaceName = arguments.at(0).toString();
        const auto interface = interfaces.constFind(interfaceName);
        if (interface == interfaces.constEnd())
            return refuse(message, connection, QDBusError::UnknownInterface,
                QStringLiteral("The object has no interface %1").arg(interfaceName));
        if (member == QLatin1String("GetAll"))
            return answerGetAll(message, connection, interfaceName, interface->properties.keys());

        const QString property = arguments.at(1).toString();
        const auto writable = interface->properties.constFind(property);
        if (writable == interface->properties.constEnd())
            return refuse(message, connection, QDBusError::UnknownProperty,
                QStringLiteral("%1 has no property %2").arg(interfaceName, property));
        if (member == QLatin1String("Get"))
            return bridge_->handleMessage(message, connection);
        if (!*writable)
            return refuse(message, connection, QDBusError::PropertyReadOnly,
                QStringLiteral("%1 is read-only").arg(property));
        if (QAccessibleInterface* object = accessibleAt(message.path())) {
            if (const std::optional<QDBusMessage> refusal = refuseDisabled(message, object))
                return send(connection, *refusal);
        }
        // The bridge answers some values and takes others without a word: it
        // gets a connection that carries nothing, and the caller its answer
        // from here.
        bridge_->handleMessage(message, QDBusConnection(QString()));
        return send(connection, message.createReply());
    }

    // Each property as the bridge's own Get gives it.
    bool answerGetAll(const QDBusMessage& message, const QDBusConnection& connection,
        const QString& interfaceName, const QStringList& properties)
    {
        QVariantMap values;
        for (const QString& property : properties) {
            const QDBusMessage answer
                = askBridge(message.path(), kProperties, QStringLiteral("Get"), {interfaceName, property});
            if (answer.type() == QDBusMessage::ErrorMessage)
                return send(connection, message.createErrorReply(answer.errorName(), answer.errorMessage()));
            values.insert(property, qvariant_cast<QDBusVariant>(answer.arguments().value(0)).variant());
        }
        return send(connection, message.createReply(QVariant(values)));
    }

    // At the first message: by then the bridge has finished its start.
    bool findBridge() const
    {
        if (!bridge_) {
            if (QObject* owner = bus_.objectRegisteredAt(kBridgePath))
                bridge_ = owner->findChild<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly);
        }
        return bridge_;
    }

    QDBusConnection bus_;
    const bool fixesBridge_;
    mutable QPointer<QDBusVirtualObject> bridge_;
};

// Qt turns accessibility on once it is connected to the accessibility bus,
// just before the bridge registers there; a bridge that came first gives up
// its place all the same.
class ActivationWatch : public QAccessible::ActivationObserver {
public:
    explicit ActivationWatch(bool fixesBridge)
        : fixesBridge_(fixesBridge)
    {
    }

    void accessibilityActiveChanged(bool active) override
    {
        QDBusConnection bus(kBusName);
        if (!active || !bus.isConnected())
            return;
        QObject* registered = bus.objectRegisteredAt(kObjectsPath);
        if (dynamic_cast<BridgeGuard*>(registered))
            return;
        if (registered)
            bus.unregisterObject(kObjectsPath);
        bus.registerVirtualObject(kObjectsPath, new BridgeGuard(bus, fixesBridge_), QDBusConnection::SubPath);
    }

private:
    const bool fixesBridge_;
};

} // namespace

QDBusMessage askBridge(
    const QString& path, const QString& interface, const QString& method, const QList<QVariant>& arguments)
{
    QDBusConnection bus(kBusName);
    QDBusMessage asked = QDBusMessage::createMethodCall(bus.baseService(), path, interface, method);
    asked.setArguments(arguments);
    return bus.call(asked);
}

namespace {

// An event of an object as the bridge sends them: its kind, two numbers and
// a value (the object itself when it has none), and the application.
void tellEvent(QAccessibleInterface* object, const QString& member, const QString& kind, int number,
    const std::optional<QVariant>& value = std::nullopt)
{
    QDBusConnection bus(kBusName);
    if (!object || !QAccessible::isActive() || !bus.isConnected())
        return;
    [[maybe_unused]] static const bool registered = [] {
        qDBusRegisterMetaType<ObjectReference>();
        return true;
    }();
    const QString path = pathOf(object);
    QDBusMessage event
        = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), member);
    event << kind << number << 0
          << QVariant::fromValue(QDBusVariant(value.value_or(
                 QVariant::fromValue(ObjectReference{bus.baseService(), QDBusObjectPath(path)}))))
          << QVariant::fromValue(
                 ObjectReference{bus.baseService(), QDBusObjectPath(kObjectsPath + QLatin1String("/root"))});
    bus.send(event);
}

void tellTextChanged(QObject* object, const QString& kind, QAccessible::Text text)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (accessible)
        tellEvent(accessible, QStringLiteral("PropertyChange"), kind, 0, accessible->text(text));
}

} // namespace

void tellStateChanged(QAccessibleInterface* object, const QString& state, bool on)
{
    tellEvent(object, QStringLiteral("StateChanged"), state, int(on));
}

void tellNameChanged(QObject* object)
{
    tellTextChanged(object, QStringLiteral("accessible-name"), QAccessible::Name);
}

void tellDescriptionChanged(QObject* object)
{
    tellTextChanged(object, QStringLiteral("accessible-description"), QAccessible::Description);
}

void guardAccessibilityBus()
{
    static ActivationWatch watch(
        qEnvironmentVariable("ZVONIBOR_ACCESSIBILITY_GUARD") != QLatin1String("off"));
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}

} // namespace platform
