#include "platform/TrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

namespace platform {

TrayIcon::TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent)
    : QObject(parent)
    , icon_(new QSystemTrayIcon(startUp, this))
    , icons_(icons)
    , menu_(menu)
{
    icon_->setContextMenu(menu);
    qApp->installEventFilter(this);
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
        if (!(pressed_ & mouse->button()))
            return true;
        pressed_ &= ~mouse->button();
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
    icon_->setToolTip(hint.section(QLatin1Char('|'), 0, 0).left(kLongestTip));
}

void TrayIcon::showListIcon(int index)
{
    icon_->setIcon(icons_.value(index));
}

QIcon TrayIcon::Icon() const
{
    return icon_->icon();
}

QString TrayIcon::toolTip() const
{
    return icon_->toolTip();
}

bool TrayIcon::isShown()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace platform
