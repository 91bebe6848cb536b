#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QVariantMap>

class QDBusConnection;
class QDBusMessage;
class QIcon;

namespace platform {

// The structures that StatusNotifierItem and dbusmenu send, with their
// D-Bus signatures.

// (iiay): one size of a picture, ARGB32 in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using IconPixmaps = QList<IconPixmap>;

// (sa(iiay)ss): icon name, pictures, title, text.
struct ToolTip {
    QString iconName;
    IconPixmaps pictures;
    QString title;
    QString text;
};

// (ia{sv}av): a menu item, its properties and its children, each child in a
// variant of its own.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

// (ia{sv}): an item's properties, as GetGroupProperties answers.
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// (ias): the properties an item no longer has.
struct MenuItemRemovedProperties {
    int id = 0;
    QStringList names;
};
using MenuItemRemovedPropertiesList = QList<MenuItemRemovedProperties>;

// (isvu): one event of EventGroup.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

// Answers a call of org.freedesktop.DBus.Properties on an object whose
// properties are `all`, read-only; true when it gave one or all of them.
bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection, const QVariantMap& all);

// The picture at the sizes panels ask for.
IconPixmaps iconPixmaps(const QIcon& icon);

// Once, before any of them is sent or read.
void registerTrayTypes();

QDBusArgument& operator<<(QDBusArgument& out, const IconPixmap& picture);
const QDBusArgument& operator>>(const QDBusArgument& in, IconPixmap& picture);
QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& tip);
QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& item);
const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& item);
QDBusArgument& operator<<(QDBusArgument& out, const MenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& out, const MenuItemRemovedProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemRemovedProperties& item);
QDBusArgument& operator<<(QDBusArgument& out, const MenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& in, MenuEvent& event);

} // namespace platform

Q_DECLARE_METATYPE(platform::IconPixmap)
Q_DECLARE_METATYPE(platform::ToolTip)
Q_DECLARE_METATYPE(platform::MenuLayout)
Q_DECLARE_METATYPE(platform::MenuItemProperties)
Q_DECLARE_METATYPE(platform::MenuItemRemovedProperties)
Q_DECLARE_METATYPE(platform::MenuEvent)
