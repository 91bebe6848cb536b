/*
 * Checks the platform name chosen for a session: each table row hands one DisplayEnvironment to
 * preferredPlatform and compares the answer with the expected name, which is empty where none is
 * to be preferred.
 */
#include "platform/desktop/DisplayServer.h"

#include <QtTest>

using platform::DisplayEnvironment;
// Lets the struct be a column of the test table, which stores its values by meta-type.
Q_DECLARE_METATYPE(DisplayEnvironment)

class TestDisplayServer : public QObject {
    Q_OBJECT
private slots:
    void preferredPlatform_data();
    void preferredPlatform();
};

void TestDisplayServer::preferredPlatform_data()
{
    QTest::addColumn<DisplayEnvironment>("environment");
    QTest::addColumn<QByteArray>("platform");

    const QByteArray none;
    QTest::newRow("X11 session") << DisplayEnvironment{{}, "x11", ":0", {}, {}} << none;
    QTest::newRow("Wayland with XWayland")
        << DisplayEnvironment{"wayland-0", "wayland", ":0", {}, {}} << QByteArray("xcb");
    // The first field is empty here: the session type and an X display are enough for xcb.
    QTest::newRow("session type alone")
        << DisplayEnvironment{{}, "wayland", ":1", {}, {}} << QByteArray("xcb");
    QTest::newRow("Wayland without XWayland")
        << DisplayEnvironment{"wayland-0", "wayland", {}, {}, {}} << none;
    QTest::newRow("user chose wayland")
        << DisplayEnvironment{"wayland-0", "wayland", ":0", "wayland", {}} << none;
    QTest::newRow("-platform argument")
        << DisplayEnvironment{"wayland-0", "wayland", ":0", {}, {"-platform", "wayland"}} << none;
    // The joined spelling with two dashes counts as a choice just like the separate arguments
    // above.
    QTest::newRow("--platform=... argument")
        << DisplayEnvironment{"wayland-0", "wayland", ":0", {}, {"--platform=offscreen"}} << none;
    QTest::newRow("other arguments") << DisplayEnvironment{"wayland-0", "wayland", ":0", {},
        {"-style", "fusion"}} << QByteArray("xcb");
}

void TestDisplayServer::preferredPlatform()
{
    QFETCH(DisplayEnvironment, environment);
    QFETCH(QByteArray, platform);
    QCOMPARE(platform::preferredPlatform(environment), platform);
}

QTEST_GUILESS_MAIN(TestDisplayServer)
#include "test_displayserver.moc"
