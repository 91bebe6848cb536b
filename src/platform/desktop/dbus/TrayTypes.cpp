/*
 * Turns the tray's data into D-Bus form and back, and answers property reads for the icon and the
 * menu alike. registerTrayTypes() ties the stream operators to Qt's type system and has to run
 * before a value of these types is sent. Each pair of operators writes and reads the same fields
 * in the same order, which makes up the type's signature, so both must change together with the
 * introspection text.
 */
#include "platform/desktop/dbus/TrayTypes.h"

#include "platform/desktop/TrayPicture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QIcon>
#include <QtEndian>

namespace platform {

IconPixmaps iconPixmaps(const QIcon& icon)
{
    IconPixmaps pictures;
    // A null icon gives an empty list, which is still a valid "a(iiay)".
    if (icon.isNull())
        return pictures;
    for (const int size : {16, 22, 24, 32, 48}) {
        const QImage picture = trayPicture(icon, size);
        // Four bytes a pixel, so 1024 for size 16. The buffer may start uninitialized because the
        // loops fill it whole; for that trayPicture() must return at least size by size pixels of
        // 32 bits.
        IconPixmap pixmap{size, size, QByteArray(size * size * 4, Qt::Uninitialized)};
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < size; ++y) {
            // Read row by row, as an image's rows may be padded while the output is not. The
            // conversion puts the high byte first: 0x80FF0000 goes out as 80 FF 00 00 on any
            // machine.
            const auto* line = reinterpret_cast<const quint32*>(picture.constScanLine(y));
            for (int x = 0; x < size; ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pictures << pixmap;
    }
    return pictures;
}

// One reply goes out in each case; the result tells whether properties were handed out. A Set, or
// a name not in the map, gets the error and false.
bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection, const QVariantMap& all)
{
    const QString member = message.member();
    const QString name = message.arguments().value(1).toString();
    if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s")) {
        connection.send(message.createReply(all));
        return true;
    }
    if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss") && all.contains(name)) {
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
        return true;
    }
    connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
    return false;
}

void registerTrayTypes()
{
    // The element types are registered as well as their lists, since a list's signature is built
    // from its element's. Both constructors call this; registering again does no harm.
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<IconPixmaps>();
    qDBusRegisterMetaType<ToolTip>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<MenuItemPropertiesList>();
    qDBusRegisterMetaType<MenuItemRemovedProperties>();
    qDBusRegisterMetaType<MenuItemRemovedPropertiesList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEvents>();
}

QDBusArgument& operator<<(QDBusArgument& out, const IconPixmap& picture)
{
    out.beginStructure();
    out << picture.width << picture.height << picture.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, IconPixmap& picture)
{
    in.beginStructure();
    in >> picture.width >> picture.height >> picture.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& tip)
{
    out.beginStructure();
    out << tip.iconName << tip.pictures << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& tip)
{
    in.beginStructure();
    in >> tip.iconName >> tip.pictures >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& item)
{
    out.beginStructure();
    out << item.id << item.properties;
    // Children travel as variants because a D-Bus signature can't contain itself. The element type
    // is named up front so that an empty list still goes out as "av".
    out.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : item.children)
        out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& item)
{
    in.beginStructure();
    in >> item.id >> item.properties;
    in.beginArray();
    item.children.clear();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        // The variant holds a child not yet unpacked; the cast runs this operator on it, down to
        // items with no children.
        item.children << qdbus_cast<MenuLayout>(child.variant());
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuItemProperties& item)
{
    out.beginStructure();
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemProperties& item)
{
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuItemRemovedProperties& item)
{
    out.beginStructure();
    out << item.id << item.names;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemRemovedProperties& item)
{
    in.beginStructure();
    in >> item.id >> item.names;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuEvent& event)
{
    out.beginStructure();
    out << event.id << event.eventId << event.data << event.timestamp;
    out.endStructure();
    return out;
}

// EventGroup's events are read through here; answer() uses only the id and the event's name.
const QDBusArgument& operator>>(const QDBusArgument& in, MenuEvent& event)
{
    in.beginStructure();
    in >> event.id >> event.eventId >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

} // namespace platform
