#pragma once

#include <QDBusVirtualObject>
#include <QIcon>
#include <QPoint>

namespace platform {

// The program's icon as a StatusNotifierItem that panels read over D-Bus:
// its picture, its tool tip and its menu's path. The panel's clicks come
// back as signals, after the answer has gone.
class StatusNotifierItem : public QDBusVirtualObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/StatusNotifierItem";

    explicit StatusNotifierItem(QObject* parent);

    void setPicture(const QIcon& picture);
    void setToolTip(const QString& tip);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

signals:
    void activated();
    void contextMenuRequested(QPoint at);
    // A panel has read the item: it shows it.
    void read();
    // A signal of the item's to send from its path.
    void changed(const QDBusMessage& signal);

private:
    QVariantMap properties() const;
    void announce(const char* signal);

    QIcon picture_;
    QString tip_;
};

} // namespace platform
