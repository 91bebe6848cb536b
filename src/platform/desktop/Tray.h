#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

class QMenu;

namespace platform {

// A notification area that can show the program's icon.
class Tray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setPicture(const QIcon& picture) = 0;
    // An empty tip shows none.
    virtual void setToolTip(const QString& tip) = 0;
    // Until wanted the icon is not offered; while not wanted it leaves the
    // area (another one shows it).
    virtual void setWanted(bool wanted) = 0;
    // Whether the area shows the icon now.
    virtual bool isShown() const = 0;

signals:
    void clicked();
    // The menu, at this place on the screen.
    void menuRequested(QPoint at);
    void shownChanged();
};

// The panels that show StatusNotifierItems over D-Bus, and X11's system
// tray; none where the system has no such area.
Tray* makePanelTray(QMenu* menu, QObject* parent);
Tray* makeX11Tray(QObject* parent);

} // namespace platform
