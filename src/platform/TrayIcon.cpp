#include "platform/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace platform {

TrayIcon::TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent)
    : QObject(parent)
    , icon_(new QSystemTrayIcon(startUp, this))
    , icons_(icons)
{
    icon_->setContextMenu(menu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit OnClick();
    });
    icon_->show();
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
