#include "platform/desktop/TrayIcon.h"

#include "platform/desktop/Tray.h"

#include <QMenu>
#include <QTimer>

#include <algorithm>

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
    panel_ = makePanelTray(menu_, this);
    x11_ = makeX11Tray(this);
    for (Tray* tray : trays()) {
        connect(tray, &Tray::clicked, this, &TrayIcon::OnClick);
        connect(tray, &Tray::menuRequested, menu_, [this](QPoint at) { menu_->popup(at); });
        connect(tray, &Tray::shownChanged, this, &TrayIcon::chooseTray);
        tray->setPicture(picture_);
        tray->setToolTip(tip_);
    }
    chooseTray();
}

QList<Tray*> TrayIcon::trays() const
{
    QList<Tray*> made;
    for (Tray* tray : {panel_, x11_}) {
        if (tray)
            made << tray;
    }
    return made;
}

void TrayIcon::chooseTray()
{
    // One icon at a time: a D-Bus panel that shows the item takes it from
    // an X11 tray, which gets it back when the panel goes.
    if (x11_)
        x11_->setWanted(!(panel_ && panel_->isShown()));
    if (panel_)
        panel_->setWanted(true);
}

void TrayIcon::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    tip_ = hint.section(QLatin1Char('|'), 0, 0).left(kLongestTip);
    for (Tray* tray : trays())
        tray->setToolTip(tip_);
}

void TrayIcon::showListIcon(int index)
{
    picture_ = icons_.value(index);
    for (Tray* tray : trays())
        tray->setPicture(picture_);
}

bool TrayIcon::isShown() const
{
    const QList<Tray*> all = trays();
    return std::any_of(all.begin(), all.end(), [](const Tray* tray) { return tray->isShown(); });
}

} // namespace platform
