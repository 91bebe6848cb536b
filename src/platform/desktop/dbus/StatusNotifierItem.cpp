/*
 * Answers panels that ask for the program's icon over D-Bus and turns their clicks into Qt
 * signals. The state is just the picture and the tip: a setter stores the new value and emits a
 * signal message without it, and a panel can then fetch the value through handleMessage(), which
 * builds the whole property map afresh. Replies go out on the connection the call came by, but the
 * item's own signals leave through changed(), for its owner to send.
 */
#include "platform/desktop/dbus/StatusNotifierItem.h"

#include "platform/desktop/dbus/DBusMenu.h"
#include "platform/desktop/dbus/TrayTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace platform {

namespace {

const QString kInterface = QStringLiteral("org.kde.StatusNotifierItem");

} // namespace

StatusNotifierItem::StatusNotifierItem(QObject* parent)
    : QDBusVirtualObject(parent)
{
    registerTrayTypes();
}

// Announced even when the same icon is set again, as QIcon has no equality to compare by.
void StatusNotifierItem::setPicture(const QIcon& picture)
{
    picture_ = picture;
    announce("NewIcon");
}

void StatusNotifierItem::setToolTip(const QString& tip)
{
    // An unchanged tip sends nothing, which spares panels a needless read.
    if (tip == tip_)
        return;
    tip_ = tip;
    announce("NewToolTip");
}

void StatusNotifierItem::announce(const char* signal)
{
    emit changed(QDBusMessage::createSignal(QLatin1String(kPath), kInterface, QLatin1String(signal)));
}

// Values must carry the types that introspect() declares: the plain 0 goes out as "i", the menu's
// path as "o". The picture is rendered in its sizes on each call, even when a single other
// property was asked for.
QVariantMap StatusNotifierItem::properties() const
{
    const QString none;
    return {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), QStringLiteral("zvonibor")},
        {QStringLiteral("Title"), QStringLiteral("Звонибор")},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconName"), none},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(iconPixmaps(picture_))},
        {QStringLiteral("OverlayIconName"), none},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(IconPixmaps())},
        {QStringLiteral("AttentionIconName"), none},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(IconPixmaps())},
        {QStringLiteral("AttentionMovieName"), none},
        {QStringLiteral("IconThemePath"), none},
        {QStringLiteral("ToolTip"), QVariant::fromValue(ToolTip{none, {}, tip_, none})},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(QLatin1String(DBusMenu::kPath)))},
    };
}

bool StatusNotifierItem::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        // Emitted once the reply has been sent, for GetAll or a Get of a property that exists; a
        // failed read doesn't count. DBusTray shows the item as present only after this signal.
        if (answerProperties(message, connection, properties()))
            emit read();
        return true;
    }
    if (message.interface() != kInterface)
        return false;
    // The reply goes first, since a directly connected slot runs inside the emit and could keep
    // the panel waiting. The signature check makes sure both coordinates are there; Activate drops
    // them, ContextMenu passes them on.
    if (member == QLatin1String("Activate") && message.signature() == QLatin1String("ii")) {
        connection.send(message.createReply());
        emit activated();
    } else if (member == QLatin1String("ContextMenu") && message.signature() == QLatin1String("ii")) {
        connection.send(message.createReply());
        emit contextMenuRequested(QPoint(args.at(0).toInt(), args.at(1).toInt()));
    } else if ((member == QLatin1String("SecondaryActivate") && message.signature() == QLatin1String("ii"))
        || (member == QLatin1String("Scroll") && message.signature() == QLatin1String("is"))
        || (member == QLatin1String("ProvideXdgActivationToken")
            && message.signature() == QLatin1String("s"))) {
        // These calls are accepted without effect, so a panel that sends them gets no error.
        connection.send(message.createReply());
    } else {
        connection.send(
            message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no method %1").arg(member)));
    }
    // An error reply is a reply too: false would have Qt answer the same call once more.
    return true;
}

// A property added to properties() needs its line and type here too.
QString StatusNotifierItem::introspect(const QString&) const
{
    return QStringLiteral(R"xml(<interface name="org.kde.StatusNotifierItem">
<property name="Category" type="s" access="read"/>
<property name="Id" type="s" access="read"/>
<property name="Title" type="s" access="read"/>
<property name="Status" type="s" access="read"/>
<property name="WindowId" type="i" access="read"/>
<property name="IconName" type="s" access="read"/>
<property name="IconPixmap" type="a(iiay)" access="read"/>
<property name="OverlayIconName" type="s" access="read"/>
<property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
<property name="AttentionIconName" type="s" access="read"/>
<property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
<property name="AttentionMovieName" type="s" access="read"/>
<property name="IconThemePath" type="s" access="read"/>
<property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
<property name="ItemIsMenu" type="b" access="read"/>
<property name="Menu" type="o" access="read"/>
<method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
<method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
<method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
<method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
<method name="ProvideXdgActivationToken"><arg type="s" direction="in"/></method>
<signal name="NewTitle"/>
<signal name="NewIcon"/>
<signal name="NewAttentionIcon"/>
<signal name="NewOverlayIcon"/>
<signal name="NewToolTip"/>
<signal name="NewStatus"><arg type="s"/></signal>
</interface>
)xml");
}

} // namespace platform
