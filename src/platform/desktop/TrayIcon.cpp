#include "platform/desktop/TrayIcon.h"

#include "platform/desktop/WindowManager.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#ifdef ZVONIBOR_DBUS
#include "platform/desktop/TrayWatcher.h"
#endif

namespace platform {

TrayIcon::TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent)
    : QObject(parent)
    , picture_(startUp)
    , icons_(icons)
    , menu_(menu)
{
    qApp->installEventFilter(this);
#ifdef ZVONIBOR_DBUS
    watcher_ = new TrayWatcher(this);
    connect(watcher_, &TrayWatcher::changed, this, &TrayIcon::showWhenTrayReady);
    connect(new SystemTrayStarts(this), &SystemTrayStarts::started, this, &TrayIcon::showWhenTrayReady);
#else
    showInTray();
#endif
}

#ifdef ZVONIBOR_DBUS
void TrayIcon::showWhenTrayReady()
{
    // Qt chooses between the D-Bus and the X11 tray once, when the icon is
    // made, asking the watcher and waiting for its answer: D-Bus when a
    // panel is registered there. So the icon is made only once the watcher
    // has answered or is known to be absent, and then for the tray that is
    // there, whichever came first.
    if (icon_)
        return;
    const TrayWatcher::Presence presence = watcher_->presence();
    if (presence == TrayWatcher::Presence::Unknown || presence == TrayWatcher::Presence::Silent)
        return;
    onBus_ = presence == TrayWatcher::Presence::Answering && watcher_->hostRegistered();
    if (onBus_ || systemTrayRunning())
        showInTray();
}
#endif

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
    if (onBus_)
        return watcher_->listsOwnItem() && watcher_->hostRegistered();
#endif
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace platform
