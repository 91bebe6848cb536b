#include "platform/desktop/TrayIcon.h"

#include "platform/desktop/WindowManager.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include <algorithm>
#include <optional>

#ifdef ZVONIBOR_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#endif

namespace platform {

#ifdef ZVONIBOR_DBUS
namespace {

// The panel side of the StatusNotifierItem tray: hosts (the panels that show
// icons) register with the one watcher, which keeps the list of icons.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kAnswerWithinMs = 1000;

QVariant watcherProperty(const char* name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QString::fromLatin1(name);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kAnswerWithinMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// Whether a host is registered with the watcher; nothing when no watcher
// answers.
std::optional<bool> hostRegistered()
{
    const QVariant registered = watcherProperty("IsStatusNotifierHostRegistered");
    if (!registered.isValid())
        return std::nullopt;
    return registered.toBool();
}

// Whether the watcher lists an icon of this process, that is, whether Qt
// put the icon on the D-Bus path.
bool watcherListsThisProcess()
{
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const QStringList items = watcherProperty("RegisteredStatusNotifierItems").toStringList();
    return std::any_of(items.cbegin(), items.cend(), [bus](const QString& item) {
        const QDBusReply<uint> pid = bus->servicePid(item.section(QLatin1Char('/'), 0, 0));
        return pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid();
    });
}

} // namespace
#endif

TrayIcon::TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent)
    : QObject(parent)
    , picture_(startUp)
    , icons_(icons)
    , menu_(menu)
{
    qApp->installEventFilter(this);
#ifdef ZVONIBOR_DBUS
    // Qt chooses between the D-Bus and the X11 tray once, when the icon is
    // made, and takes D-Bus only when a panel is already registered there. A
    // watcher without a panel yet is a desktop still starting, its panel on
    // the way: the icon waits for it, unless an X11 tray is there to take it.
    if (hostRegistered() == false && !systemTrayRunning()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"), this,
            SLOT(showInTray()));
        auto* watcherGone
            = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcherGone, &QDBusServiceWatcher::serviceUnregistered, this, &TrayIcon::showInTray);
        // Either may have come before the connections.
        if (hostRegistered() == false)
            return;
    }
#endif
    showInTray();
}

void TrayIcon::showInTray()
{
    if (icon_)
        return;
    icon_ = new QSystemTrayIcon(picture_, this);
    icon_->setToolTip(tip_);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit OnClick();
    });
    icon_->show();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own icon in an X11 tray acts at the press; a tray reached over
    // D-Bus reports whole clicks through activated(). Every event of the
    // program passes here: only mouse buttons are looked at further.
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease)
        || !watched->inherits("QSystemTrayIconSys"))
        return false;
    switch (type) {
    case QEvent::MouseButtonPress: pressed_ |= static_cast<QMouseEvent*>(event)->button(); return true;
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool pressedHere = pressed_ & mouse->button();
        pressed_ &= ~mouse->button();
        // The press grabs the mouse: the release comes here wherever it is.
        const bool overIcon = static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        if (!pressedHere || !overIcon)
            return true;
        if (mouse->button() == Qt::LeftButton)
            emit OnClick();
        else if (mouse->button() == Qt::RightButton)
            menu_->popup(mouse->globalPosition().toPoint());
        return true;
    }
    default: return false;
    }
}

void TrayIcon::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    tip_ = hint.section(QLatin1Char('|'), 0, 0).left(kLongestTip);
    if (icon_)
        icon_->setToolTip(tip_);
}

void TrayIcon::showListIcon(int index)
{
    picture_ = icons_.value(index);
    if (icon_)
        icon_->setIcon(picture_);
}

bool TrayIcon::isShown() const
{
    if (!icon_)
        return false;
#ifdef ZVONIBOR_DBUS
    // On the D-Bus path the watcher keeps the icon while no panel shows it.
    if (watcherListsThisProcess())
        return hostRegistered().value_or(false);
#endif
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace platform
