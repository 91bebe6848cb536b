#include "platform/desktop/TrayIcon.h"

#include <QMenu>

#ifdef ZVONIBOR_X11
#include "platform/desktop/x11/XEmbedIcon.h"
#endif

namespace platform {

TrayIcon::TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent)
    : QObject(parent)
    , picture_(startUp)
    , icons_(icons)
    , menu_(menu)
{
#ifdef ZVONIBOR_X11
    x11_ = new XEmbedIcon(this);
    x11_->setPicture(picture_);
    connect(x11_, &XEmbedIcon::clicked, this, &TrayIcon::OnClick);
    connect(x11_, &XEmbedIcon::menuRequested, menu_, [this](QPoint at) { menu_->popup(at); });
#endif
}

void TrayIcon::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    tip_ = hint.section(QLatin1Char('|'), 0, 0).left(kLongestTip);
#ifdef ZVONIBOR_X11
    x11_->setToolTip(tip_);
#endif
}

void TrayIcon::showListIcon(int index)
{
    picture_ = icons_.value(index);
#ifdef ZVONIBOR_X11
    x11_->setPicture(picture_);
#endif
}

bool TrayIcon::isShown() const
{
#ifdef ZVONIBOR_X11
    return x11_->isDocked();
#else
    return false;
#endif
}

} // namespace platform
