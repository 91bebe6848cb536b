// The tray's D-Bus objects and their registration, asked over a bus of the
// test's own as panels ask them.
#include "platform/desktop/dbus/DBusMenu.h"
#include "platform/desktop/dbus/DBusTray.h"
#include "platform/desktop/dbus/StatusNotifierItem.h"
#include "platform/desktop/dbus/TrayTypes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

using namespace platform;

// Starts a private session bus daemon, serves a DBusMenu and a StatusNotifierItem on one
// connection and questions them from a second, so that calls and replies cross a real bus although
// both ends live in one process. ask() carries the calls and keeps the event loop turning
// meanwhile; readProperty() builds on it. The tests share one menu and one item, set up once and
// altered along the way, so their order matters. The last test instead builds a DBusTray of its
// own and plays the watcher and the hosts around it, following when the tray counts as shown.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A call answered while the event loop runs: the objects asked live on this
// thread.
QDBusMessage ask(const QDBusConnection& bus, const QString& service, const QString& path,
    const QString& interface, const QString& method, const QVariantList& args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(args);
    // The call gives up after 5 s, a second before the wait below does, so a call left unanswered
    // normally ends as an error message from QtDBus.
    QDBusPendingCallWatcher pending(bus.asyncCall(call, 5000));
    // The empty message returned here has the type InvalidMessage, neither a reply nor an error,
    // and holds no arguments.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000))
        return {};
    return pending.reply();
}

// Get wraps its result in a D-Bus variant, which is unwrapped here. An error or an empty message
// gives an invalid QVariant, so callers can test isValid() to learn whether the property was read.
QVariant readProperty(const QDBusConnection& bus, const QString& service, const QString& path,
    const QString& interface, const QString& name)
{
    const QDBusMessage answer
        = ask(bus, service, path, kProperties, QStringLiteral("Get"), {interface, name});
    return answer.arguments().value(0).value<QDBusVariant>().variant();
}

// A StatusNotifierWatcher as panels run it, on a connection of its own,
// whose host presence the test sets.
class Watcher : public QDBusVirtualObject {
public:
    // The connection's name is fixed, and connectToBus() hands out the existing connection for a
    // name in use: one Watcher must be gone before the next is made.
    explicit Watcher(bool hostThere)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher")))
        , hostThere_(hostThere)
    {
        // The object is in place before the service name appears on the bus; a client that calls
        // as soon as it sees the name would otherwise find nothing at the path.
        bus_.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this);
        bus_.registerService(kWatcher);
    }
    ~Watcher() override
    {
        // Giving up the name is what tells others on the bus that the watcher has gone.
        // Disconnecting then frees the connection's name for the next Watcher, while bus_ holds
        // the old connection open until it is destroyed itself.
        bus_.unregisterService(kWatcher);
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            // Repeated registrations are kept, not merged, so that the size of the list counts the
            // calls.
            items_ << message.arguments().value(0).toString();
            connection.send(message.createReply());
        } else if (message.member() == QLatin1String("Get")) {
            // The property's name is not looked at: any Get is answered with the host's presence.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(hostThere_))));
        } else {
            // Tells QtDBus that the call was not handled here.
            return false;
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    QDBusConnection bus_;
    bool hostThere_;
    QStringList items_;
};

QPixmap filled(const QColor& colour)
{
    QPixmap picture(32, 32);
    picture.fill(colour);
    return picture;
}

} // namespace

// Qt Test runs initTestCase() first, then the test slots in the order of their declaration, and
// cleanupTestCase() last.
class TestStatusNotifier : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A bus of the test's own, ended with it.
        bus_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(bus_.waitForReadyRead(5000));
        // Must precede the first connection: QtDBus finds the session bus through this variable,
        // and the connections made later in the tests rely on it too. The address comes with a
        // line end, which trimmed() takes off.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.readLine().trimmed());
        // The asking side and the serving side get separate connections, hence separate unique
        // names on the bus, as two programs would have.
        client_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel"));
        QVERIFY(client_.isConnected());
        items_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("items"));
        QVERIFY(items_.isConnected());

        auto add = [this](const QString& caption) {
            return caption.isEmpty() ? menu_.addSeparator() : menu_.addAction(caption);
        };
        // The position in this list fixes the ids the tests use: action 0 is item 1, the
        // separators at 2 and 5 are items 3 and 6, and the last action is item 7.
        for (const char* caption : {"Открыть", "Настройка", "", "Справка", "О программе", "", "Выход"})
            add(QString::fromUtf8(caption));
        dbusMenu_ = new DBusMenu(&menu_, this);
        item_ = new StatusNotifierItem(this);
        QVERIFY(items_.registerVirtualObject(QLatin1String(DBusMenu::kPath), dbusMenu_));
        QVERIFY(items_.registerVirtualObject(QLatin1String(StatusNotifierItem::kPath), item_));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
        QDBusConnection::disconnectFromBus(QStringLiteral("items"));
        bus_.kill();
        // Waits for the daemon's end, so that the QProcess is not destroyed with its process still
        // running.
        bus_.waitForFinished();
    }

    // The menu as a panel reads it: the captions and separators in order.
    void menuLayout()
    {
        // Asks from the root item 0, to any depth (-1), with no restriction on the properties
        // returned.
        const QDBusMessage answer = ask(client_, items_.baseService(), QLatin1String(DBusMenu::kPath), kMenu,
            QStringLiteral("GetLayout"), {0, -1, QStringList()});
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        // The layout is the second value of the reply; the first is the menu's revision number.
        const auto layout = qdbus_cast<MenuLayout>(answer.arguments().value(1));
        QStringList items;
        for (const MenuLayout& child : layout.children)
            items << QStringLiteral("%1 %2").arg(child.id).arg(
                child.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                    ? QStringLiteral("-")
                    : child.properties.value(QStringLiteral("label")).toString());
        QCOMPARE(items,
            QStringList({QStringLiteral("1 Открыть"), QStringLiteral("2 Настройка"), QStringLiteral("3 -"),
                QStringLiteral("4 Справка"), QStringLiteral("5 О программе"), QStringLiteral("6 -"),
                QStringLiteral("7 Выход")}));
    }

    // Every call of the interface answers: known items with their values,
    // others with an error, never silence.
    void menuCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected"); // the reply's first argument, or "error"
        // Wrapped as a typed list, the ids travel as an array of integers; a QVariantList would
        // travel as an array of variants, another signature.
        const auto ids = [](QList<int> list) { return QVariant::fromValue(list); };
        QTest::newRow("a label") << "GetProperty" << QVariantList{1, QStringLiteral("label")} << "Открыть";
        QTest::newRow("a separator's type")
            << "GetProperty" << QVariantList{6, QStringLiteral("type")} << "separator";
        QTest::newRow("no such item")
            << "GetProperty" << QVariantList{99, QStringLiteral("label")} << "error";
        QTest::newRow("no such property")
            << "GetProperty" << QVariantList{1, QStringLiteral("shortcut")} << "error";
        // The unknown 99 is left out of the reply without making the whole call fail.
        QTest::newRow("group of known and unknown")
            << "GetGroupProperties" << QVariantList{ids({1, 99, 7}), QStringList()} << "1,7";
        QTest::newRow("about to show") << "AboutToShow" << QVariantList{0} << "false";
        QTest::newRow("about to show no item") << "AboutToShow" << QVariantList{42} << "error";
        // The reply has two lists, and the one of interest is the second, the ids not found.
        // menuCalls() therefore checks it by itself, and nothing is expected here.
        QTest::newRow("about to show a group") << "AboutToShowGroup" << QVariantList{ids({0, 42})} << "";
        // The time stamp is written 0u because the interface takes it as an unsigned integer.
        QTest::newRow("a hover") << "Event"
                                 << QVariantList{4, QStringLiteral("hovered"),
                                        QVariant::fromValue(QDBusVariant(0)), 0u}
                                 << "";
        QTest::newRow("an event on no item")
            << "Event"
            << QVariantList{42, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}
            << "error";
        QTest::newRow("an unknown method") << "Frobnicate" << QVariantList{} << "error";
    }

    void menuCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        const QDBusMessage answer
            = ask(client_, items_.baseService(), QLatin1String(DBusMenu::kPath), kMenu, method, args);
        QVERIFY2(answer.type() == QDBusMessage::ReplyMessage || answer.type() == QDBusMessage::ErrorMessage,
            "no answer");
        if (expected == QLatin1String("error")) {
            QCOMPARE(answer.type(), QDBusMessage::ErrorMessage);
            return;
        }
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        const QVariant first = answer.arguments().value(0);
        if (method == QLatin1String("GetGroupProperties")) {
            QStringList found;
            for (const MenuItemProperties& item : qdbus_cast<MenuItemPropertiesList>(first))
                found << QString::number(item.id);
            QCOMPARE(found.join(QLatin1Char(',')), expected);
        } else if (method == QLatin1String("AboutToShowGroup")) {
            QCOMPARE(qdbus_cast<QList<int>>(answer.arguments().value(1)), QList<int>{42});
        } else if (!expected.isEmpty()) {
            // GetProperty answers with a wrapped variant, AboutToShow with a bare boolean; both
            // are brought to text, so false compares as "false".
            const QVariant value
                = first.canConvert<QDBusVariant>() ? first.value<QDBusVariant>().variant() : first;
            QCOMPARE(value.toString(), expected);
        }
    }

    // A click runs the item's command once the answer has gone, so that a
    // command that opens a modal window holds no answer back; a click on a
    // separator runs nothing.
    void menuClicks()
    {
        // Action 3 is item 4, as ids start at 1.
        QAction* help = menu_.actions().at(3);
        QSignalSpy triggered(help, &QAction::triggered);
        const QDBusMessage answer = ask(client_, items_.baseService(), QLatin1String(DBusMenu::kPath), kMenu,
            QStringLiteral("EventGroup"),
            {QVariant::fromValue(MenuEvents{{4, QStringLiteral("clicked"), QDBusVariant(0), 0},
                {3, QStringLiteral("clicked"), QDBusVariant(0), 0},
                {99, QStringLiteral("clicked"), QDBusVariant(0), 0}})});
        // The separator 3 is a known item, so its click is accepted without effect; 99 alone comes
        // back as not found.
        QCOMPARE(qdbus_cast<QList<int>>(answer.arguments().value(0)), QList<int>{99});
        // Polled, since the command may run after the reply has been read.
        QTRY_COMPARE(triggered.count(), 1);
    }

    // A renamed item reaches the panels that listen.
    void menuChanges()
    {
        QSignalSpy changed(dbusMenu_, &DBusMenu::changed);
        menu_.actions().at(0)->setText(QStringLiteral("Показать"));
        // Both messages are there as soon as setText() returns; no event loop has run in between.
        QCOMPARE(changed.count(), 2);
        // The signal hands over a complete D-Bus message, which the spy can examine without a
        // listener on the bus.
        const auto signal = changed.at(0).at(0).value<QDBusMessage>();
        QCOMPARE(signal.member(), QStringLiteral("ItemsPropertiesUpdated"));
        const auto updated = qdbus_cast<MenuItemPropertiesList>(signal.arguments().value(0));
        QCOMPARE(updated.value(0).properties.value(QStringLiteral("label")).toString(),
            QStringLiteral("Показать"));
        QCOMPARE(changed.at(1).at(0).value<QDBusMessage>().member(), QStringLiteral("LayoutUpdated"));
        // Puts back the caption that the expectations of the other tests name.
        menu_.actions().at(0)->setText(QStringLiteral("Открыть"));
    }

    // The item as a panel reads it: its fixed properties, the tool tip and
    // the picture at each size panels ask for.
    void itemProperties()
    {
        // One picture of 32 pixels has to serve sizes below and above its own. QIcon by itself
        // does not enlarge a pixmap, so the 48 expected below needs scaling by the item.
        item_->setPicture(QIcon(filled(QColor(0, 255, 0))));
        item_->setToolTip(QStringLiteral("Будильник на 7:30:00"));
        const auto get = [this](const char* name) {
            return readProperty(client_, items_.baseService(), QLatin1String(StatusNotifierItem::kPath),
                kItem, QLatin1String(name));
        };
        QCOMPARE(get("Title").toString(), QStringLiteral("Звонибор"));
        QCOMPARE(get("Category").toString(), QStringLiteral("ApplicationStatus"));
        QCOMPARE(get("Status").toString(), QStringLiteral("Active"));
        QCOMPARE(get("ItemIsMenu").toBool(), false);
        QCOMPARE(qdbus_cast<QDBusObjectPath>(get("Menu")).path(), QLatin1String(DBusMenu::kPath));
        QCOMPARE(qdbus_cast<ToolTip>(get("ToolTip")).title, QStringLiteral("Будильник на 7:30:00"));
        QList<int> sizes;
        for (const IconPixmap& picture : qdbus_cast<IconPixmaps>(get("IconPixmap"))) {
            sizes << picture.width;
            QCOMPARE(picture.height, picture.width);
            // Four bytes a pixel without padding: 16 by 16 gives 1024 bytes.
            QCOMPARE(picture.argb.size(), picture.width * picture.height * 4);
            // Network byte order: alpha, red, green, blue.
            QCOMPARE(picture.argb.left(4), QByteArray::fromHex("ff00ff00"));
        }
        // The order counts as well as the sizes: smallest first.
        QCOMPARE(sizes, QList<int>({16, 22, 24, 32, 48}));
    }

    // Changes are announced; clicks come back as signals.
    void itemSignals()
    {
        QSignalSpy changed(item_, &StatusNotifierItem::changed);
        // A change, because itemProperties() left a text in the tool tip; the second call sets the
        // same empty text and must announce nothing. With the picture that makes two signals out
        // of three calls.
        item_->setToolTip(QString());
        item_->setToolTip(QString());
        item_->setPicture(QIcon(filled(Qt::white)));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).value<QDBusMessage>().member(), QStringLiteral("NewToolTip"));
        QCOMPARE(changed.at(1).at(0).value<QDBusMessage>().member(), QStringLiteral("NewIcon"));

        QSignalSpy activated(item_, &StatusNotifierItem::activated);
        QSignalSpy menu(item_, &StatusNotifierItem::contextMenuRequested);
        for (const char* method : {"Activate", "ContextMenu", "SecondaryActivate"})
            QCOMPARE(ask(client_, items_.baseService(), QLatin1String(StatusNotifierItem::kPath), kItem,
                         QLatin1String(method), {10, 20})
                         .type(),
                QDBusMessage::ReplyMessage);
        // Three calls were answered, yet each signal came once: one of the methods gets its reply
        // without raising either.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toPoint(), QPoint(10, 20));
    }

    // Shown only while a watcher took the item, says a host is there, and a
    // host read the item since the last one left.
    void shownByTheWatchersWord()
    {
        // Declared before the tray, so that it is destroyed after it.
        QMenu menu;
        menu.addAction(QStringLiteral("Открыть"));
        DBusTray tray(&menu, nullptr);
        tray.setWanted(true);
        // That something does not happen cannot be polled for; the event loop gets 200 ms in which
        // a wrong showing would come to light.
        QTest::qWait(200);
        QVERIFY(!tray.isShown()); // no watcher yet

        auto watcher = std::make_unique<Watcher>(true);
        QTRY_COMPARE(watcher->items_.size(), 1);
        // The text given at registration doubles as the service name under which the item is read.
        const QString itemName = watcher->items_.first();
        QTest::qWait(200);
        QVERIFY2(!tray.isShown(), "shown before any host read the item");

        // Reads the picture as a panel would, over client_. The reader's connection owns no host
        // name, so it is the read itself that counts for the tray.
        const auto readByHost = [&] {
            return readProperty(client_, itemName, QLatin1String(StatusNotifierItem::kPath), kItem,
                QStringLiteral("IconPixmap"))
                .isValid();
        };
        QVERIFY(readByHost());
        QTRY_VERIFY(tray.isShown());

        // A host that leaves without a word from the watcher.
        QDBusConnection host
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        QVERIFY(host.registerService(QStringLiteral("org.kde.StatusNotifierHost-1")));
        // The count rises from 1 to 2 although the watcher stayed the same: the host's name
        // appearing on the bus is enough.
        QTRY_COMPARE(watcher->items_.size(), 2); // registered again for the new host
        QVERIFY(tray.isShown());
        host.unregisterService(QStringLiteral("org.kde.StatusNotifierHost-1"));
        // The watcher still answers that a host is there, so the tray must have noticed the host's
        // name vanish.
        QTRY_VERIFY(!tray.isShown());
        QVERIFY(host.registerService(QStringLiteral("org.kde.StatusNotifierHost-1")));
        QTRY_COMPARE(watcher->items_.size(), 3);
        // The reads from before the host left no longer count; a new one is needed for the tray to
        // show.
        QVERIFY(readByHost());
        QTRY_VERIFY(tray.isShown());
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));

        // A watcher that goes, and one that comes back saying no host is
        // registered.
        watcher.reset();
        QTRY_VERIFY(!tray.isShown());
        // The former watcher was destroyed first, as both use the same connection and service
        // names. This one starts with an empty list, so the count begins again at 1.
        watcher = std::make_unique<Watcher>(false);
        QTRY_COMPARE(watcher->items_.size(), 1);
        // With the item registered and read, the watcher's answer is the one condition left unmet.
        QVERIFY(readByHost());
        QTest::qWait(200);
        QVERIFY2(!tray.isShown(), "shown while the watcher says no host is there");
    }

private:
    QProcess bus_;
    // QDBusConnection has no default constructor; both handles are unconnected until
    // initTestCase() assigns them.
    QDBusConnection client_{QString()};
    QDBusConnection items_{QString()};
    QMenu menu_;
    // Null until initTestCase() makes them; this object is the Qt parent of both and deletes them.
    DBusMenu* dbusMenu_ = nullptr;
    StatusNotifierItem* item_ = nullptr;
};

// With Qt Widgets in use the macro creates a QApplication, which QMenu and QPixmap need.
QTEST_MAIN(TestStatusNotifier)
#include "test_statusnotifier.moc"
