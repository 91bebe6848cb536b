#include "platform/desktop/Shell.h"

#include <QtTest>

#include <csignal>

using platform::kShellStartBound;
using platform::shellOpen;

// Opens targets through a stand-in xdg-open first on PATH, which notes its
// process and target in a file and then runs until it is killed, as xdg-open
// does while its viewer is open.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void repeatedWhileStarting_data();
    void repeatedWhileStarting();
    void againOnceTheLauncherEnded();
    void againAfterTheBound();
    void noLauncher();

private:
    struct Launch {
        qint64 pid;
        QString target;
    };
    QList<Launch> launches() const;
    // A target of its own for each test, so that none starts from another's.
    QUrl target(const QString& name) const;

    QTemporaryDir folder_;
    QByteArray path_;
};

void TestShell::initTestCase()
{
    QVERIFY(folder_.isValid());
    QFile launcher(folder_.filePath(QStringLiteral("xdg-open")));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\necho \"$$ $1\" >>'" + folder_.filePath(QStringLiteral("launches")).toUtf8()
        + "'\nexec sleep 60\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(launcher.permissions() | QFile::ExeOwner));
    path_ = folder_.path().toUtf8() + ':' + qgetenv("PATH");
    qputenv("PATH", path_);
}

QList<TestShell::Launch> TestShell::launches() const
{
    QFile file(folder_.filePath(QStringLiteral("launches")));
    QList<Launch> all;
    if (!file.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const qsizetype space = line.indexOf(' '); space > 0)
            all.append({line.left(space).toLongLong(), QString::fromUtf8(line.mid(space + 1))});
    return all;
}

QUrl TestShell::target(const QString& name) const
{
    return QUrl::fromLocalFile(folder_.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-'
        + QString::fromLatin1(QTest::currentDataTag()) + u'-' + name));
}

void TestShell::cleanup()
{
    for (const Launch& launch : launches())
        ::kill(pid_t(launch.pid), SIGKILL);
    QFile::remove(folder_.filePath(QStringLiteral("launches")));
}

// Asked again and again while the first opening of each target starts, each
// target is launched once, with its address.
void TestShell::repeatedWhileStarting_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("launched");

    QStringList flood;
    for (int i = 0; i < 300; ++i)
        flood << QStringLiteral("help.chm");
    QTest::newRow("one target 300 times") << flood << QStringList{QStringLiteral("help.chm")};
    QTest::newRow("two targets in turn") << QStringList{QStringLiteral("help.chm"),
        QStringLiteral("other.chm"), QStringLiteral("help.chm"),
        QStringLiteral("other.chm")} << QStringList{QStringLiteral("help.chm"), QStringLiteral("other.chm")};
}

void TestShell::repeatedWhileStarting()
{
    QFETCH(QStringList, asked);
    QFETCH(QStringList, launched);

    for (const QString& name : asked) {
        shellOpen(target(name));
        QCoreApplication::processEvents();
    }
    QStringList expected;
    for (const QString& name : launched)
        expected << QString::fromLatin1(target(name).toEncoded());
    const auto targets = [this] {
        QStringList all;
        for (const Launch& launch : launches())
            all << launch.target;
        return all;
    };
    QTRY_COMPARE(targets(), expected);
    // None comes late.
    QTest::qWait(300);
    QCOMPARE(targets(), expected);
}

// The launcher's end ends the opening at once, well before the bound; the
// next opening starts again.
void TestShell::againOnceTheLauncherEnded()
{
    const QUrl help = target(QStringLiteral("help.chm"));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    shellOpen(help);
    QTRY_COMPARE(launches().size(), 1);
    ::kill(pid_t(launches()[0].pid), SIGTERM);
    // Asked every few milliseconds until it opens.
    QTRY_COMPARE((shellOpen(help), launches().size()), 2);
    QVERIFY2(sinceFirst.elapsed() < kShellStartBound.count() / 2,
        qPrintable(QStringLiteral("opened again only after %1 ms").arg(sinceFirst.elapsed())));
    shellOpen(help);
    QTest::qWait(300);
    QCOMPARE(launches().size(), 2);
}

// A launcher that goes on (xdg-open waiting for its viewer) holds its target
// for the bound and no longer; its late end does not end the opening after it.
void TestShell::againAfterTheBound()
{
    const QUrl help = target(QStringLiteral("help.chm"));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    shellOpen(help);
    QTRY_COMPARE(launches().size(), 1);
    QTest::qWait(int(kShellStartBound.count() * 3 / 4));
    shellOpen(help);
    QTest::qWait(100);
    QCOMPARE(launches().size(), 1);
    QTest::qWait(int(kShellStartBound.count() + 300 - sinceFirst.elapsed()));
    shellOpen(help);
    QTRY_COMPARE(launches().size(), 2);

    ::kill(pid_t(launches()[0].pid), SIGTERM);
    QTest::qWait(300);
    shellOpen(help);
    QTest::qWait(300);
    QCOMPARE(launches().size(), 2);
    ::kill(pid_t(launches()[1].pid), SIGTERM);
    QTRY_COMPARE((shellOpen(help), launches().size()), 3);
}

// Without xdg-open nothing starts, and nothing holds the target: it opens
// once there is one.
void TestShell::noLauncher()
{
    const QUrl help = target(QStringLiteral("help.chm"));
    const QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    shellOpen(help);
    qputenv("PATH", path_);
    QTest::qWait(100);
    QCOMPARE(launches().size(), 0);
    shellOpen(help);
    QTRY_COMPARE(launches().size(), 1);
}

QTEST_GUILESS_MAIN(TestShell)
#include "test_shell.moc"
