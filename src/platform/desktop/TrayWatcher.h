#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace platform {

// The session's StatusNotifierWatcher as far as its last answer tells: the
// panels that show icons over D-Bus register with it as hosts, and it lists
// the icons. Every question is asynchronous and bounded, so a watcher that
// hangs or lists without end never holds the window thread; one that doesn't
// answer in time counts as silent until it answers again.
class TrayWatcher : public QObject {
    Q_OBJECT
public:
    enum class Presence { Unknown, Absent, Silent, Answering };

    explicit TrayWatcher(QObject* parent);

    Presence presence() const { return presence_; }
    bool hostRegistered() const { return hostRegistered_; }
    // Whether the watcher lists an icon of this process's, known by its bus
    // name once it has registered.
    bool listsOwnItem() const { return listsOwnItem_; }

signals:
    void changed();

private slots:
    void ask();
    void itemRegistered(const QString& entry);

private:
    template <class Handler>
    void askProperty(const char* name, int withinMs, Handler handler);
    void answered(Presence presence, bool hostRegistered, const QStringList& items);

    Presence presence_ = Presence::Unknown;
    bool hostRegistered_ = false;
    bool listsOwnItem_ = false;
    QString ownItemName_;
    QTimer* askAgainLater_;
    bool asking_ = false;
    bool askAgain_ = false;
};

} // namespace platform
