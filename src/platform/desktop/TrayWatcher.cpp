#include "platform/desktop/TrayWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Ample for a panel on a busy desktop, too short to be noticed.
constexpr int kAnswerWithinMs = 300;
// A list of icons may be long; nothing waits for it.
constexpr int kListWithinMs = 3000;
// A silent watcher may still come to answer.
constexpr int kAskSilentAgainMs = 5000;

// The bus name of one of the watcher's entries, "NAME/PATH" or NAME alone.
QString busName(const QString& entry)
{
    return entry.section(QLatin1Char('/'), 0, 0);
}

bool isSilence(const QDBusError& error)
{
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout
        || error.type() == QDBusError::TimedOut;
}

// Sends a question and hands its answer, or the error standing for it, to
// the handler; the handler goes with the context.
template <class Reply, class Handler>
void send(const QDBusMessage& question, int withinMs, QObject* context, Handler handler)
{
    // Without a session bus Qt would never finish the call.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    auto* pending = new QDBusPendingCallWatcher(bus.isConnected()
            ? bus.asyncCall(question, withinMs)
            : QDBusPendingCall::fromError(
                QDBusError(QDBusError::Disconnected, QStringLiteral("no session bus"))),
        context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context, [pending, handler] {
        pending->deleteLater();
        handler(QDBusPendingReply<Reply>(*pending));
    });
}

} // namespace

TrayWatcher::TrayWatcher(QObject* parent)
    : QObject(parent)
    , askAgainLater_(new QTimer(this))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierItemRegistered"), this,
        SLOT(itemRegistered(QString)));
    for (const char* change :
        {"StatusNotifierItemUnregistered", "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kWatcher, kWatcherPath, kWatcher, QLatin1String(change), this, SLOT(ask()));
    auto* owner = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayWatcher::ask);
    askAgainLater_->setSingleShot(true);
    askAgainLater_->setInterval(kAskSilentAgainMs);
    connect(askAgainLater_, &QTimer::timeout, this, &TrayWatcher::ask);
    ask();
}

template <class Handler>
void TrayWatcher::askProperty(const char* name, int withinMs, Handler handler)
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << kWatcher << QString::fromLatin1(name);
    send<QDBusVariant>(question, withinMs, this, std::move(handler));
}

void TrayWatcher::ask()
{
    // One question at a time: a watcher that signals without end is asked
    // once more after each answer, not once per signal.
    if (asking_) {
        askAgain_ = true;
        return;
    }
    asking_ = true;
    // The same question as Qt's when it makes the icon, and as quickly
    // answered; the list of icons, however long, comes after it.
    askProperty("IsStatusNotifierHostRegistered", kAnswerWithinMs,
        [this](const QDBusPendingReply<QDBusVariant>& host) {
            if (host.isError()) {
                answered(isSilence(host.error()) ? Presence::Silent : Presence::Absent, false, {});
                return;
            }
            askProperty("RegisteredStatusNotifierItems", kListWithinMs,
                [this, registered = host.value().variant().toBool()](
                    const QDBusPendingReply<QDBusVariant>& items) {
                    answered(Presence::Answering, registered,
                        items.isError() ? QStringList() : items.value().variant().toStringList());
                });
        });
}

void TrayWatcher::answered(Presence presence, bool hostRegistered, const QStringList& items)
{
    presence_ = presence;
    hostRegistered_ = hostRegistered;
    listsOwnItem_ = !ownItemName_.isEmpty()
        && std::any_of(items.cbegin(), items.cend(),
            [this](const QString& entry) { return busName(entry) == ownItemName_; });
    if (presence == Presence::Silent)
        askAgainLater_->start();
    else
        askAgainLater_->stop();
    asking_ = false;
    emit changed();
    if (std::exchange(askAgain_, false))
        ask();
}

void TrayWatcher::itemRegistered(const QString& entry)
{
    if (!ownItemName_.isEmpty()) {
        ask();
        return;
    }
    // Qt registers the icon under a bus connection of its own: the bus
    // tells whose a name is, one question per registration rather than one
    // per listed icon.
    QDBusMessage question = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    const QString name = busName(entry);
    question << name;
    send<uint>(question, kAnswerWithinMs, this, [this, name](const QDBusPendingReply<uint>& pid) {
        if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid())
            ownItemName_ = name;
        ask();
    });
}

} // namespace platform
