#include "platform/desktop/dbus/DBusTray.h"

#include "platform/desktop/dbus/DBusMenu.h"
#include "platform/desktop/dbus/StatusNotifierItem.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

const QString kBusName = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Hosts own names such as org.kde.StatusNotifierHost-1234: a panel that
// restarts is seen by its name, also when its watcher says nothing of it.
const QString kHostPrefix = QStringLiteral("org.kde.StatusNotifierHost-");
// Ample for a panel on a busy desktop; nothing waits for the answer.
constexpr int kAnswerWithinMs = 5000;
// A watcher that took no registration is asked again now and then.
constexpr int kRegisterAgainMs = 5000;
const QString kConnectionName = QStringLiteral("zvonibor-tray");

} // namespace

DBusTray::DBusTray(QMenu* menu, QObject* parent)
    : Tray(parent)
    , bus_(kConnectionName)
    , item_(new StatusNotifierItem(this))
    , menu_(new DBusMenu(menu, this))
    , registerAgain_(new QTimer(this))
{
    const auto sendSignal = [this](const QDBusMessage& signal) { bus_.send(signal); };
    connect(item_, &StatusNotifierItem::changed, this, sendSignal);
    connect(menu_, &DBusMenu::changed, this, sendSignal);
    connect(item_, &StatusNotifierItem::activated, this, &DBusTray::clicked);
    connect(item_, &StatusNotifierItem::contextMenuRequested, this, &DBusTray::menuRequested);
    connect(item_, &StatusNotifierItem::read, this, [this] {
        read_ = true;
        update();
    });
    registerAgain_->setSingleShot(true);
    registerAgain_->setInterval(kRegisterAgainMs);
    connect(registerAgain_, &QTimer::timeout, this, &DBusTray::registerItem);
}

DBusTray::~DBusTray()
{
    if (bus_.isConnected())
        QDBusConnection::disconnectFromBus(kConnectionName);
}

void DBusTray::setWanted(bool wanted)
{
    if (wanted && !bus_.isConnected())
        start();
}

void DBusTray::start()
{
    // A connection of its own: its unique name is the item's, and the bus
    // tells the watcher when it goes.
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (!bus_.isConnected())
        return;
    bus_.registerVirtualObject(QLatin1String(StatusNotifierItem::kPath), item_);
    bus_.registerVirtualObject(QLatin1String(DBusMenu::kPath), menu_);
    // Without a service to follow, Qt subscribes without asking the bus
    // who owns what; the senders do not matter, as a signal here only leads
    // to asking again.
    bus_.connect(kBusName, kBusPath, kBusName, QStringLiteral("NameOwnerChanged"), this,
        SLOT(nameOwnerChanged(QString, QString, QString)));
    bus_.connect(QString(), kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"), this,
        SLOT(registerItem()));
    bus_.connect(QString(), kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostUnregistered"), this,
        SLOT(hostUnregistered()));
    QDBusMessage owner
        = QDBusMessage::createMethodCall(kBusName, kBusPath, kBusName, QStringLiteral("GetNameOwner"));
    owner << kWatcher;
    send(owner, [this](const QDBusMessage& answer) {
        watcherChanged(
            answer.type() == QDBusMessage::ReplyMessage ? answer.arguments().value(0).toString() : QString());
    });
}

template <class Handler>
void DBusTray::send(const QDBusMessage& question, Handler handler)
{
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(question, kAnswerWithinMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [pending, handler = std::move(handler)] {
        pending->deleteLater();
        handler(pending->reply());
    });
}

void DBusTray::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (name == kWatcher) {
        watcherChanged(newOwner);
    } else if (name.startsWith(kHostPrefix)) {
        if (newOwner.isEmpty())
            hostUnregistered();
        else
            registerItem();
    }
}

void DBusTray::watcherChanged(const QString& owner)
{
    // A new watcher knows nothing of the item.
    watcherThere_ = !owner.isEmpty();
    registered_ = false;
    hostThere_ = false;
    read_ = false;
    update();
    if (watcherThere_)
        registerItem();
}

void DBusTray::hostUnregistered()
{
    // Shown again once a host reads the item.
    read_ = false;
    update();
    askHost();
}

void DBusTray::registerItem()
{
    if (!watcherThere_)
        return;
    // One registration at a time: a watcher or host that comes and goes
    // without end is answered by one more after each answer.
    if (registering_) {
        registerWhenAnswered_ = true;
        return;
    }
    registering_ = true;
    registerAgain_->stop();
    QDBusMessage registration = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, kWatcher, QStringLiteral("RegisterStatusNotifierItem"));
    registration << bus_.baseService();
    send(registration, [this](const QDBusMessage& answer) {
        registering_ = false;
        registered_ = answer.type() == QDBusMessage::ReplyMessage;
        if (!registered_)
            registerAgain_->start();
        update();
        if (std::exchange(registerWhenAnswered_, false))
            registerItem();
        askHost();
    });
}

void DBusTray::askHost()
{
    if (!watcherThere_)
        return;
    if (askingHost_) {
        askHostWhenAnswered_ = true;
        return;
    }
    askingHost_ = true;
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    send(question, [this](const QDBusMessage& answer) {
        askingHost_ = false;
        hostThere_ = answer.type() == QDBusMessage::ReplyMessage
            && answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
        if (!hostThere_)
            read_ = false;
        update();
        if (std::exchange(askHostWhenAnswered_, false))
            askHost();
    });
}

void DBusTray::update()
{
    const bool shown = watcherThere_ && registered_ && hostThere_ && read_;
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

void DBusTray::setPicture(const QIcon& picture)
{
    item_->setPicture(picture);
}

void DBusTray::setToolTip(const QString& tip)
{
    item_->setToolTip(tip);
}

Tray* makePanelTray(QMenu* menu, QObject* parent)
{
    return new DBusTray(menu, parent);
}

} // namespace platform
