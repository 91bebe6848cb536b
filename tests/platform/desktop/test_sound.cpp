#include "platform/desktop/DecoderProcess.h"
#include "platform/desktop/Seams.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/SoundFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

class TestSound : public QObject {
    Q_OBJECT

private slots:
    void installedPlayerTakesRequests();
    void realPlayerWithoutSoundServer_data();
    void realPlayerWithoutSoundServer();
};

void TestSound::installedPlayerTakesRequests()
{
    const platform::SoundPlayer* installed = nullptr;
    {
        RecordingPlayer fake;
        installed = &fake;
        platform::soundPlayer().playAsync(
            QStringLiteral("wav\\Alarm 3.wav"), platform::IfUnplayable::Silence);
        platform::soundPlayer().playAsync(
            QStringLiteral("wav\\Alarm 3.wav"), platform::IfUnplayable::PlayTone);
        QCOMPARE(fake.played, QStringList(2, QStringLiteral("wav\\Alarm 3.wav")));
        QCOMPARE(fake.ifUnplayable,
            (QList<platform::IfUnplayable>{
                platform::IfUnplayable::Silence, platform::IfUnplayable::PlayTone}));
    }

    platform::SoundPlayer& real = platform::soundPlayer();
    QVERIFY(&real != installed);
    QCOMPARE(&platform::soundPlayer(), &real);
}

// Unplayable files, made from a shipped sound: `keep` bytes of it (all when
// negative), then `patchAt` overwritten with the 32-bit `patch` (if not 0).
void TestSound::realPlayerWithoutSoundServer_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("patchAt");
    QTest::addColumn<quint32>("patch");
    QTest::addColumn<QString>("other");
    QTest::newRow("the sound") << -1 << 0 << 0u << "";
    QTest::newRow("missing file") << -2 << 0 << 0u << "";
    QTest::newRow("empty file") << 0 << 0 << 0u << "";
    QTest::newRow("RIFF header only") << 12 << 0 << 0u << "";
    QTest::newRow("no sound data") << 36 << 0 << 0u << "";
    QTest::newRow("sound data missing") << 44 << 0 << 0u << "";
    QTest::newRow("cut short") << 20000 << 0 << 0u << "";
    QTest::newRow("not RIFF") << -1 << 0 << 0x20746f4eu << "";
    QTest::newRow("empty sound") << 44 << 40 << 0u << "";
    QTest::newRow("unknown encoding") << -1 << 20 << 0x10055u << "";
    // In place of the file: a pipe no one writes to, 32 MB of empty chunks,
    // a device that never ends, a link to nothing.
    QTest::newRow("pipe") << -2 << 0 << 0u << "pipe";
    QTest::newRow("four million empty chunks") << 0 << 0 << 0u << "empty chunks";
    QTest::newRow("device") << -2 << 0 << 0u << "device";
    QTest::newRow("dangling link") << -2 << 0 << 0u << "dangling link";
}

// main() points the process at a sound server that does not exist: each
// request returns at once, events keep flowing, and a request after an
// unplayable file is served as promptly.
void TestSound::realPlayerWithoutSoundServer()
{
    QFETCH(int, keep);
    QFETCH(int, patchAt);
    QFETCH(quint32, patch);
    QFETCH(QString, other);

    QFile sound(QStringLiteral(ALARM_SOUND));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    QByteArray bytes = sound.readAll();
    QVERIFY(bytes.size() > 20000);
    if (keep >= 0)
        bytes.truncate(keep);
    if (patchAt || patch)
        qToLittleEndian(patch, bytes.data() + patchAt);
    if (other == QLatin1String("empty chunks"))
        bytes = riff(QByteArray(32'000'000, '\0'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    QFile file(path);
    if (other == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (other == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (other == QLatin1String("dangling link"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
    if (keep != -2)
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    QElapsedTimer clock;
    for (const QString& request : {path, QStringLiteral(ALARM_SOUND), path}) {
        clock.start();
        platform::soundPlayer().playAsync(request, platform::IfUnplayable::PlayTone);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        clock.start();
        runEventsFor(10);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
}

int main(int argc, char** argv)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/zvonibor-test/native");
    // A request that blocks fails its test in a minute rather than at the end of all.
    qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
    QCoreApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(RUN_DIR));
    platform::useDecoderAt(QStringLiteral(DECODER));
    TestSound test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sound.moc"
