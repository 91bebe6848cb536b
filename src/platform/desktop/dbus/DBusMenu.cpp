/*
 * Serves a QMenu over D-Bus as the dbusmenu interface and tells of its changes. A call comes in
 * through handleMessage(), which passes the menu's own interface to answer() and property reads to
 * the shared answerProperties(). Ids are looked up in the menu's current action list at the time
 * of the call. In the other direction a changed action leads to itemChanged(), which raises the
 * revision and emits ready-made signals for the owner of the connection to send.
 */
#include "platform/desktop/dbus/DBusMenu.h"

#include "platform/desktop/dbus/TrayTypes.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>

namespace platform {

namespace {

const QString kInterface = QStringLiteral("com.canonical.dbusmenu");

QString unknownItem(int id)
{
    return QStringLiteral("no menu item %1").arg(id);
}

} // namespace

DBusMenu::DBusMenu(QMenu* menu, QObject* parent)
    : QDBusVirtualObject(parent)
    , menu_(menu)
{
    registerTrayTypes();
    const QList<QAction*> actions = menu->actions();
    // The id is fixed here as the action's place at this moment, while item() looks places up
    // anew. The menu must therefore be filled before this object is made and keep its order, or a
    // change is announced for another id.
    for (int id = 1; id <= actions.size(); ++id)
        connect(actions.at(id - 1), &QAction::changed, this, [this, id] { itemChanged(id); });
}

QAction* DBusMenu::item(int id) const
{
    // menu_ turns null when the menu is deleted, and then no id is found. With three actions, ids
    // 1 to 3 give indexes 0 to 2, while 0, 4 and negative ids give null.
    const QList<QAction*> actions = menu_ ? menu_->actions() : QList<QAction*>();
    return id >= 1 && id <= actions.size() ? actions.at(id - 1) : nullptr;
}

// The id must be 0 or one that item() finds, since the action is used without a check.
QVariantMap DBusMenu::properties(int id) const
{
    // Only what differs from dbusmenu's defaults (a visible, enabled
    // "standard" item without label).
    QVariantMap properties;
    if (id == 0) {
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return properties;
    }
    const QAction* action = item(id);
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        // dbusmenu marks a mnemonic with "_" where Qt uses "&".
        QString label = action->text();
        // The underscores are doubled first, so that the one made from "&" stays single:
        // "&Save_as" becomes "&Save__as" and then "_Save__as". The other way round the mnemonic
        // would turn into a literal underscore.
        label.replace(QLatin1Char('_'), QStringLiteral("__")).replace(QLatin1Char('&'), QLatin1Char('_'));
        properties.insert(QStringLiteral("label"), label);
    }
    if (!action->isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (!action->isVisible())
        properties.insert(QStringLiteral("visible"), false);
    return properties;
}

// The result says whether the id is known, not whether a command ran: a hover, a disabled item or
// a separator also gives true.
bool DBusMenu::clicked(int id, const QString& eventId) const
{
    QAction* action = item(id);
    if (!action && id != 0)
        return false;
    // Queued, the trigger runs from the event loop, and is dropped if the action is deleted before
    // then.
    if (action && eventId == QLatin1String("clicked") && action->isEnabled() && !action->isSeparator())
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    return true;
}

// Methods are matched by name and signature together, which is what makes the args.at() calls
// below valid. A known name with other argument types falls through to the UnknownMethod error at
// the end.
QDBusMessage DBusMenu::answer(const QDBusMessage& message) const
{
    const QString member = message.member();
    const QVariantList args = message.arguments();
    const auto known = [this](int id) { return id == 0 || item(id); };
    const auto invalid
        = [&message](const QString& why) { return message.createErrorReply(QDBusError::InvalidArgs, why); };

    if (member == QLatin1String("GetLayout") && message.signature() == QLatin1String("iias")) {
        const int parent = args.at(0).toInt();
        if (!known(parent))
            return invalid(unknownItem(parent));
        MenuLayout layout{parent, properties(parent), {}};
        const int depth = args.at(1).toInt();
        // Only the menu itself has children, and they have none, so a depth of 1, 5 or -1 gives
        // the same layout; 0 gives the root alone.
        if (parent == 0 && depth != 0)
            for (int id = 1; item(id); ++id)
                layout.children << MenuLayout{id, properties(id), {}};
        return message.createReply({revision_, QVariant::fromValue(layout)});
    }
    if (member == QLatin1String("GetGroupProperties") && message.signature() == QLatin1String("aias")) {
        // Unknown ids are left out instead of failing the call: with three actions, a request for
        // 2 and 9 is answered with 2 alone.
        MenuItemPropertiesList found;
        for (const int id : qdbus_cast<QList<int>>(args.at(0)))
            if (known(id))
                found << MenuItemProperties{id, properties(id)};
        return message.createReply(QVariant::fromValue(found));
    }
    if (member == QLatin1String("GetProperty") && message.signature() == QLatin1String("is")) {
        const int id = args.at(0).toInt();
        if (!known(id))
            return invalid(unknownItem(id));
        const QVariantMap all = properties(id);
        const QString name = args.at(1).toString();
        if (!all.contains(name))
            return invalid(QStringLiteral("menu item %1 has no property %2").arg(id).arg(name));
        return message.createReply(QVariant::fromValue(QDBusVariant(all.value(name))));
    }
    if (member == QLatin1String("Event") && message.signature() == QLatin1String("isvu")) {
        const int id = args.at(0).toInt();
        return clicked(id, args.at(1).toString()) ? message.createReply() : invalid(unknownItem(id));
    }
    if (member == QLatin1String("EventGroup") && message.signature() == QLatin1String("a(isvu)")) {
        QList<int> unknown;
        for (const MenuEvent& event : qdbus_cast<MenuEvents>(args.at(0)))
            if (!clicked(event.id, event.eventId))
                unknown << event.id;
        return message.createReply(QVariant::fromValue(unknown));
    }
    if (member == QLatin1String("AboutToShow") && message.signature() == QLatin1String("i")) {
        const int id = args.at(0).toInt();
        // False tells the panel that its layout needs no refresh before showing; changes are
        // announced by itemChanged() instead.
        return known(id) ? message.createReply(false) : invalid(unknownItem(id));
    }
    if (member == QLatin1String("AboutToShowGroup") && message.signature() == QLatin1String("ai")) {
        QList<int> unknown;
        for (const int id : qdbus_cast<QList<int>>(args.at(0)))
            if (!known(id))
                unknown << id;
        return message.createReply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
    }
    return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no method %1").arg(member));
}

bool DBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() == kInterface) {
        connection.send(answer(message));
        return true;
    }
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties"))
        return false;
    // The result is not needed, as nothing here depends on whether a panel has read the menu's
    // properties.
    answerProperties(message, connection,
        {{QStringLiteral("Version"), 3u}, {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()}});
    return true;
}

void DBusMenu::itemChanged(int id)
{
    // The item's new properties for the panels that read them so; the new
    // layout for those that read it again, as a hidden item needs.
    QDBusMessage properties = QDBusMessage::createSignal(
        QLatin1String(kPath), kInterface, QStringLiteral("ItemsPropertiesUpdated"));
    properties << QVariant::fromValue(MenuItemPropertiesList{{id, this->properties(id)}})
               << QVariant::fromValue(MenuItemRemovedPropertiesList());
    emit changed(properties);
    QDBusMessage layout
        = QDBusMessage::createSignal(QLatin1String(kPath), kInterface, QStringLiteral("LayoutUpdated"));
    // Raised before it is sent, so the first signal carries 2 and a GetLayout that follows returns
    // the same number. The 0 is the parent whose layout changed, the whole menu.
    layout << ++revision_ << 0;
    emit changed(layout);
}

// The signatures here must agree with those answer() compares, as a caller may build its arguments
// from this text.
QString DBusMenu::introspect(const QString&) const
{
    return QStringLiteral(R"xml(<interface name="com.canonical.dbusmenu">
<property name="Version" type="u" access="read"/>
<property name="TextDirection" type="s" access="read"/>
<property name="Status" type="s" access="read"/>
<property name="IconThemePath" type="as" access="read"/>
<method name="GetLayout"><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/><arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/></method>
<method name="GetGroupProperties"><arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/></method>
<method name="GetProperty"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<method name="Event"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="u" direction="in"/></method>
<method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
<method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
<method name="AboutToShowGroup"><arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/></method>
<signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
<signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
<signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
</interface>
)xml");
}

} // namespace platform
