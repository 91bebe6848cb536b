#pragma once

#include <QDBusVirtualObject>
#include <QPointer>

class QAction;
class QMenu;

namespace platform {

// A menu of the program's as com.canonical.dbusmenu shows it to a panel:
// its items with their captions and separators, one level deep, each item
// known by its place in the menu from 1 on (0 is the menu itself). A click
// from the panel runs the item's command after the answer has gone, so a
// command that opens a modal window never holds the answer back.
class DBusMenu : public QDBusVirtualObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/MenuBar";

    DBusMenu(QMenu* menu, QObject* parent);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

signals:
    // A signal of the menu's to send from its path.
    void changed(const QDBusMessage& signal);

private:
    QAction* item(int id) const;
    QVariantMap properties(int id) const;
    QDBusMessage answer(const QDBusMessage& message) const;
    bool clicked(int id, const QString& eventId) const;
    void itemChanged(int id);

    QPointer<QMenu> menu_;
    uint revision_ = 1;
};

} // namespace platform
