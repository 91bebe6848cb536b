#pragma once

#include "platform/desktop/Tray.h"

#include <QDBusConnection>

class QMenu;
class QTimer;

namespace platform {

class DBusMenu;
class StatusNotifierItem;

// The icon on the panels that show StatusNotifierItems: the item and its
// menu on a bus connection of the program's own, registered with the
// session's StatusNotifierWatcher whenever one is there, and again whenever
// it or a panel's host comes back, whatever the watcher says or doesn't.
// Every question goes out without waiting for its answer, so nothing on the
// bus can hold the window thread.
class DBusTray : public Tray {
    Q_OBJECT
public:
    DBusTray(QMenu* menu, QObject* parent);
    ~DBusTray() override;

    void setPicture(const QIcon& picture) override;
    void setToolTip(const QString& tip) override;
    // Wanted, it connects and registers; until then the item is not on the
    // bus. It stays there: a panel that shows it is asked for nothing else.
    void setWanted(bool wanted) override;
    // Whether a panel shows the icon: the watcher took the item, says a host
    // is registered, and a host has read the item since the last one left.
    bool isShown() const override { return shown_; }

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    // A watcher or a host came: registered again.
    void registerItem();
    void hostUnregistered();

private:
    void start();
    void watcherChanged(const QString& owner);
    void askHost();
    void update();
    template <class Handler>
    void send(const QDBusMessage& question, Handler handler);

    QDBusConnection bus_;
    StatusNotifierItem* item_;
    DBusMenu* menu_;
    QTimer* registerAgain_;
    bool watcherThere_ = false;
    bool registered_ = false;
    bool hostThere_ = false;
    bool read_ = false;
    bool shown_ = false;
    bool registering_ = false;
    bool registerWhenAnswered_ = false;
    bool askingHost_ = false;
    bool askHostWhenAnswered_ = false;
};

} // namespace platform
