#include "platform/toolkit/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sets an environment variable (a null value unsets it) and puts back what
// was there before.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name)
        , wasSet_(qEnvironmentVariableIsSet(name))
        , old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

} // namespace

// What start-up sets in its environment before the application object exists.
class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void sessionBus_data();
    void sessionBus();
    void sharedMemoryDrawing_data();
    void sharedMemoryDrawing();
};

// No session bus is named only where D-Bus could find none: no bus named by
// the user, no user bus in the runtime folder, no dbus-launch.
void TestEnvironment::sessionBus_data()
{
    QTest::addColumn<QByteArray>("named");
    QTest::addColumn<bool>("userBus");
    QTest::addColumn<bool>("launcher");
    QTest::addColumn<QByteArray>("expected"); // null: left unset
    QTest::newRow("named by the user") << QByteArray("unix:path=/run/user/1/bus") << false << false
                                       << QByteArray("unix:path=/run/user/1/bus");
    QTest::newRow("user bus") << QByteArray() << true << false << QByteArray();
    QTest::newRow("dbus-launch on the path") << QByteArray() << false << true << QByteArray();
    QTest::newRow("nothing to find") << QByteArray() << false << false << QByteArray("disabled:");
}

void TestEnvironment::sessionBus()
{
    QFETCH(QByteArray, named);
    QFETCH(bool, userBus);
    QFETCH(bool, launcher);
    QFETCH(QByteArray, expected);
#ifndef ZVONIBOR_DBUS
    QSKIP("built without D-Bus");
#endif
    if (!launcher && named.isEmpty() && QFileInfo::exists(QStringLiteral("/usr/bin/dbus-launch")))
        QSKIP("dbus-launch is installed here");

    QTemporaryDir runtime;
    QTemporaryDir bin;
    if (userBus)
        QVERIFY(QFile(runtime.filePath(QStringLiteral("bus"))).open(QIODevice::WriteOnly));
    if (launcher) {
        QFile script(bin.filePath(QStringLiteral("dbus-launch")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeUser));
    }
    const ScopedVariable path("PATH", QFile::encodeName(bin.path()));
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", named);

    platform::Application::prepareEnvironment(0, nullptr);
    QCOMPARE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), !expected.isNull());
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected);
}

// Drawing through shared memory is left off unless the user says otherwise.
void TestEnvironment::sharedMemoryDrawing_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("not set") << QByteArray() << QByteArray("1");
    QTest::newRow("set by the user") << QByteArray("0") << QByteArray("0");
}

void TestEnvironment::sharedMemoryDrawing()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, expected);
#ifndef ZVONIBOR_X11
    QSKIP("built without X11");
#endif
    const ScopedVariable noSharedMemory("QT_XCB_NO_MITSHM", user);
    platform::Application::prepareEnvironment(0, nullptr);
    QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), expected);
}

QTEST_APPLESS_MAIN(TestEnvironment)
#include "test_environment.moc"
