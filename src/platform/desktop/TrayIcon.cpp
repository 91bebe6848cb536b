#include "platform/desktop/TrayIcon.h"

#include <QMenu>
#include <QTimer>

#ifdef ZVONIBOR_DBUS
#include "platform/desktop/dbus/DBusTray.h"
#endif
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
    // Once the event loop runs, when the main window has been shown: the
    // trays are no part of the first picture.
    QTimer::singleShot(0, this, &TrayIcon::start);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::start()
{
#ifdef ZVONIBOR_DBUS
    dbus_ = new DBusTray(menu_, this);
    connect(dbus_, &DBusTray::activated, this, &TrayIcon::OnClick);
    connect(dbus_, &DBusTray::contextMenuRequested, menu_, [this](QPoint at) { menu_->popup(at); });
    connect(dbus_, &DBusTray::shownChanged, this, &TrayIcon::chooseTray);
#endif
#ifdef ZVONIBOR_X11
    xembed_ = new XEmbedIcon(this);
    connect(xembed_, &XEmbedIcon::clicked, this, &TrayIcon::OnClick);
    connect(xembed_, &XEmbedIcon::menuRequested, menu_, [this](QPoint at) { menu_->popup(at); });
#endif
    showPicture();
    showToolTip();
#ifdef ZVONIBOR_X11
    xembed_->setWanted(true);
#endif
#ifdef ZVONIBOR_DBUS
    dbus_->start();
#endif
}

void TrayIcon::chooseTray()
{
    // One icon at a time: a D-Bus panel that shows the item takes it from
    // an X11 tray, which gets it back when the panel goes.
#if defined(ZVONIBOR_X11) && defined(ZVONIBOR_DBUS)
    xembed_->setWanted(!dbus_->isShown());
#endif
}

template <class Change>
void TrayIcon::toEachTray(Change change)
{
#ifdef ZVONIBOR_DBUS
    if (dbus_)
        change(*dbus_);
#endif
#ifdef ZVONIBOR_X11
    if (xembed_)
        change(*xembed_);
#endif
}

void TrayIcon::showPicture()
{
    toEachTray([this](auto& tray) { tray.setPicture(picture_); });
}

void TrayIcon::showToolTip()
{
    toEachTray([this](auto& tray) { tray.setToolTip(tip_); });
}

void TrayIcon::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    tip_ = hint.section(QLatin1Char('|'), 0, 0).left(kLongestTip);
    showToolTip();
}

void TrayIcon::showListIcon(int index)
{
    picture_ = icons_.value(index);
    showPicture();
}

bool TrayIcon::isShown() const
{
    bool shown = false;
#ifdef ZVONIBOR_DBUS
    shown = shown || (dbus_ && dbus_->isShown());
#endif
#ifdef ZVONIBOR_X11
    shown = shown || (xembed_ && xembed_->isDocked());
#endif
    return shown;
}

} // namespace platform
