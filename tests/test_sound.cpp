/*
 * Checks a repeating timer, file lookup, a WAV reader and a sound player, with real files and a
 * real event loop but no sound server. The helpers at the top build WAV files byte by byte, fill a
 * folder with awkward entries and pass time either with events running or with the thread blocked.
 * Most tests are driven by a table: a `_data` slot adds rows and the slot of the same name runs
 * once per row, fetching the columns by name. main() sets the environment before any test runs,
 * and the player tests rely on it.
 */
#include "platform/desktop/Files.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/WaveFile.h"
#include "platform/toolkit/RepeatTimer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cmath>

#include <sys/stat.h>

using platform::RepeatTimer;

namespace {

// Reaches the QTimer inside `timer` through the QObject tree, so the tests can read its remaining
// time and type. It needs RepeatTimer to keep that QTimer as a child; without one, findChild()
// gives null and the callers would dereference it.
QTimer* countdown(RepeatTimer& timer)
{
    return timer.findChild<QTimer*>();
}

// Spins (without running events) until the countdown has run down by `ms`, so
// that a restart shows in remainingTime().
void runDown(RepeatTimer& timer, int ms)
{
    // remainingTime() is -1 for a timer that isn't active, so the loop below would see no
    // progress. The 5 s limit ends it in that case.
    const int start = countdown(timer)->remainingTime();
    QElapsedTimer clock;
    clock.start();
    while (countdown(timer)->remainingTime() > start - ms && clock.elapsed() < 5000) {}
}

// Blocks the thread without running events, so timers that come due meanwhile can't deliver
// anything until the caller runs events itself.
void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {}
}

// Runs events until a reference timer of `ms` has expired `count` times.
void runEventsFor(int count, int ms = 5)
{
    // The wait is counted in expiries of another RepeatTimer rather than in wall time, so a busy
    // machine delays the reference along with the timer under test. With the default of 5 ms, a
    // count of 5 is about 25 ms. There is no time limit here: if the reference never fired, only
    // the per-function timeout set in main() would end the test.
    RepeatTimer reference;
    QEventLoop loop;
    int expiries = 0;
    QObject::connect(&reference, &RepeatTimer::OnTimer, [&] {
        if (++expiries == count)
            loop.quit();
    });
    reference.setInterval(ms);
    reference.setEnabled(true);
    loop.exec();
}

// A RIFF chunk, padded to an even length as the format asks.
QByteArray chunk(const char* id, const QByteArray& body)
{
    // The size field counts the body alone, without the eight header bytes or the padding. "LIST"
    // with the body "abc" thus says 3 but takes 8 + 3 + 1 = 12 bytes, and a reader has to skip the
    // padding to find the next chunk.
    QByteArray bytes(id, 4);
    bytes.append(8, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), bytes.data() + 4);
    bytes.truncate(8);
    bytes += body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// A format chunk's body: tag, channels, rate, bits, then `extra` (for the
// extensible form).
QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& extra = {})
{
    // The byte rate and frame size are worked out from the other arguments: 44100 Hz, mono, 16
    // bits gives 88200 bytes a second and 2 bytes a frame. Odd arguments such as no channels or 12
    // bits are written as they come, which the refused rows depend on.
    QByteArray body(16, '\0');
    qToLittleEndian(tag, body.data());
    qToLittleEndian(channels, body.data() + 2);
    qToLittleEndian(rate, body.data() + 4);
    qToLittleEndian(quint32(rate * channels * bits / 8), body.data() + 8);
    qToLittleEndian(quint16(channels * bits / 8), body.data() + 12);
    qToLittleEndian(bits, body.data() + 14);
    return body + extra;
}

QByteArray extensible(quint16 subformat)
{
    // Extends the 16-byte format body to 40 bytes. The first field holds 22, the number of bytes
    // that follow it, and the real encoding tag sits at offset 8, the start of the subformat GUID.
    // The rest of the GUID stays zero, so the playable extensible rows need a reader that goes by
    // the tag alone.
    QByteArray extra(24, '\0');
    qToLittleEndian(quint16(22), extra.data());
    qToLittleEndian(subformat, extra.data() + 8);
    return extra;
}

QByteArray riff(const QByteArray& chunks)
{
    // The explicit length of 12 keeps the zero bytes in the literal; without it the array would
    // end after "RIFF". The size field counts what follows it, hence the 4 added for "WAVE".
    QByteArray bytes("RIFF\0\0\0\0WAVE", 12);
    qToLittleEndian(quint32(chunks.size() + 4), bytes.data() + 4);
    return bytes + chunks;
}

// Entries of every kind in `dir`: "Alarm 1.wav" a file, "Alarm 2.wav" a
// folder, "empty.wav" an empty file, "link.wav" a link to the file, "gone.wav"
// a link to nothing, "pipe.wav" a pipe.
void makeEntries(const QDir& dir)
{
    // QVERIFY and QCOMPARE return from the function they stand in, which must therefore be void. A
    // failure here is recorded against the running test, but the caller carries on.
    QVERIFY(dir.mkpath(QStringLiteral("Alarm 2.wav")));
    QFile file(dir.filePath(QStringLiteral("Alarm 1.wav")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4);
    file.close();
    QFile empty(dir.filePath(QStringLiteral("empty.wav")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The links store the full path of their target, so they resolve the same way whatever the
    // current folder is.
    QVERIFY(QFile::link(file.fileName(), dir.filePath(QStringLiteral("link.wav"))));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("nowhere.wav")), dir.filePath(QStringLiteral("gone.wav"))));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.wav"))).constData(), 0600), 0);
}

// Takes the place of the real player and notes the paths in the order they are asked for. It plays
// nothing and ignores what to do with an unplayable file.
struct RecordingPlayer : platform::SoundPlayer {
    QStringList played;
    void playAsync(const QString& path, platform::IfUnplayable) override { played << path; }
};

} // namespace

// Qt Test calls the private slots in the order they are declared, each `_data` slot supplying the
// rows for its partner. As the class with Q_OBJECT lives in a source file, the moc output has to
// be included at the end of it.
class TestSound : public QObject {
    Q_OBJECT

private slots:
    void timerStartsOffWithOneSecond();
    void writes_data();
    void writes();
    void zeroIntervalNeverFires();
    void expiresWhileEnabled();
    void expiriesDoNotPileUp();
    void expiryNeverNestsInItsOwnHandler();

    void fileExists_data();
    void fileExists();

    void waveSound_data();
    void waveSound();
    void waveSoundGivesUpWhenStopped();
    void openSoundFile_data();
    void openSoundFile();
    void toneIsAShortBeepingSound();

    void installedPlayerTakesRequests();
    void realPlayerWithoutSoundServer_data();
    void realPlayerWithoutSoundServer();
};

void TestSound::timerStartsOffWithOneSecond()
{
    RepeatTimer timer;
    QCOMPARE(timer.Enabled(), false);
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(!countdown(timer)->isActive());
    // Qt's coarse timers may be off by about 5 percent, so the type is pinned down along with the
    // defaults.
    QCOMPARE(countdown(timer)->timerType(), Qt::PreciseTimer);
}

// Starting from a running 60 s countdown that has run down a little: `write`
// names what is written, `restarted` whether the countdown starts afresh.
void TestSound::writes_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<int>("interval");
    // `running` and `interval` are the state expected after all the writes. Writing a value that
    // is already set must leave the countdown alone, while each real change acts at once: 30000
    // and then 60000 ends on the old value but still restarts. The Interval is kept even when the
    // timer is off.
    QTest::newRow("Enabled on again") << "on" << true << false << 60000;
    QTest::newRow("the same Interval") << "60000" << true << false << 60000;
    QTest::newRow("another Interval") << "90000" << true << true << 90000;
    QTest::newRow("off and on") << "off,on" << true << true << 60000;
    QTest::newRow("Interval away and back") << "30000,60000" << true << true << 60000;
    QTest::newRow("off") << "off" << false << false << 60000;
    QTest::newRow("off, then another Interval") << "off,90000" << false << false << 90000;
    QTest::newRow("Interval 0") << "0" << false << false << 0;
}

void TestSound::writes()
{
    QFETCH(QString, write);
    QFETCH(bool, running);
    QFETCH(bool, restarted);
    QFETCH(int, interval);

    RepeatTimer timer;
    timer.setInterval(60000);
    timer.setEnabled(true);
    // Running down by 50 ms makes the two outcomes distinct: a countdown left alone shows at most
    // 59950, a restarted one at least 59990.
    runDown(timer, 50);
    const int before = countdown(timer)->remainingTime();
    QVERIFY(before <= 59950);

    // The writes are applied in order, so "off,90000" first disables the timer and then sets the
    // Interval.
    for (const QString& value : write.split(u',')) {
        if (value == QLatin1String("on") || value == QLatin1String("off"))
            timer.setEnabled(value == QLatin1String("on"));
        else
            timer.setInterval(value.toInt());
    }
    QCOMPARE(timer.Interval(), interval);
    QCOMPARE(countdown(timer)->isActive(), running);
    // An inactive timer has no remaining time to compare.
    if (!running)
        return;
    const int after = countdown(timer)->remainingTime();
    // Allows 10 ms between the restart and the reading, so a new Interval of 90000 must still show
    // 89990 or more.
    if (restarted)
        QVERIFY2(after >= interval - 10, qPrintable(QString::number(after)));
    else
        QVERIFY2(after <= before, qPrintable(QString::number(after)));
}

void TestSound::zeroIntervalNeverFires()
{
    RepeatTimer timer;
    int expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] { ++expiries; });
    // A plain QTimer with interval 0 fires on every pass of the event loop. Here 0 must mean no
    // expiries, even while enabled and with about 20 ms of events.
    timer.setInterval(0);
    timer.setEnabled(true);
    runEventsFor(10, 2);
    QCOMPARE(expiries, 0);

    // Enabled isn't written again: the timer has to remember it through the Interval of 0 and
    // start once a usable Interval arrives.
    timer.setInterval(2);
    QTRY_VERIFY_WITH_TIMEOUT(expiries > 0, 5000);
}

void TestSound::expiresWhileEnabled()
{
    RepeatTimer timer;
    int expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] { ++expiries; });
    timer.setInterval(2);
    // Setting an Interval must not start a timer that was never enabled; about 25 ms of events
    // would show several expiries at 2 ms.
    runEventsFor(5);
    QCOMPARE(expiries, 0);

    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(expiries >= 3, 5000);
    timer.setEnabled(false);
    // The count may have gone past 3 by now, so the value at the moment of stopping is what must
    // hold. Running events afterwards also brings out an expiry that was still queued.
    const int stoppedAt = expiries;
    runEventsFor(5);
    QCOMPARE(expiries, stoppedAt);
}

void TestSound::expiriesDoNotPileUp()
{
    RepeatTimer timer;
    int expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] { ++expiries; });
    timer.setInterval(40);
    timer.setEnabled(true);
    // The thread is busy for ten intervals; then only one expiry is due.
    spin(400);
    // The second pass would bring out any further expiry left over from the busy time.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(expiries, 1);
}

void TestSound::expiryNeverNestsInItsOwnHandler()
{
    // A handler that runs events for a while, as an error box does.
    RepeatTimer timer;
    int depth = 0, deepest = 0, expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] {
        ++expiries;
        // `depth` counts the handlers now on the stack and `deepest` keeps the maximum; an expiry
        // delivered inside the nested event loop would make it 2.
        deepest = qMax(deepest, ++depth);
        // Only the first expiry runs events, for about ten intervals of the timer under test, so
        // there is ample chance to nest. Later ones return at once.
        if (expiries == 1)
            runEventsFor(10, 2);
        --depth;
    });
    timer.setInterval(2);
    timer.setEnabled(true);
    // Waiting for a second expiry shows that the timer goes on after the long handler; otherwise a
    // depth of 1 would prove little.
    QTRY_VERIFY_WITH_TIMEOUT(expiries >= 2, 5000);
    QCOMPARE(deepest, 1);
}

void TestSound::fileExists_data()
{
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");
    // `cwd` is relative to the temporary root, and `<root>` in `path` is replaced by its full
    // path.
    QTest::newRow("file") << "."
                          << "wav/Alarm 1.wav" << true;
    QTest::newRow("empty file") << "."
                                << "wav/empty.wav" << true;
    QTest::newRow("file, absolute") << "."
                                    << "<root>/wav/Alarm 1.wav" << true;
    QTest::newRow("file, from another folder") << "wav"
                                               << "../wav/Alarm 1.wav" << true;
    // From inside "wav" this path means "wav/wav/Alarm 1.wav", which isn't there.
    QTest::newRow("relative to the current folder") << "wav"
                                                    << "wav/Alarm 1.wav" << false;
    QTest::newRow("folder named like a file") << "."
                                              << "wav/Alarm 2.wav" << false;
    QTest::newRow("missing") << "."
                             << "wav/Alarm 9.wav" << false;
    QTest::newRow("empty name") << "."
                                << "wav/.wav" << false;
    QTest::newRow("the folder itself") << "."
                                       << "wav" << false;
    QTest::newRow("empty path") << "."
                                << "" << false;
    // An entry counts as existing if it is there and isn't a folder, whether or not it can be
    // read. QFile::exists() follows links and would say false here. openSoundFile() is stricter
    // and refuses both this link and the pipe.
    QTest::newRow("dangling link") << "."
                                   << "wav/gone.wav" << true;
    QTest::newRow("link to a file") << "."
                                    << "wav/link.wav" << true;
    QTest::newRow("pipe") << "."
                          << "wav/pipe.wav" << true;
}

void TestSound::fileExists()
{
    QFETCH(QString, cwd);
    QFETCH(QString, path);
    QFETCH(bool, exists);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkdir(QStringLiteral("wav")));
    makeEntries(dir.filePath(QStringLiteral("wav")));

    // The current folder belongs to the whole process. It is put back before the comparison, since
    // a failing QCOMPARE returns at once and would leave later tests in a folder that is about to
    // be deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(cwd)));
    const bool found = platform::fileExists(path.replace(QLatin1String("<root>"), root.path()));
    QDir::setCurrent(previous);
    QCOMPARE(found, exists);
}

// Lets the enum be used as a column type in a test table. It must stand at global scope and before
// the first such use.
Q_DECLARE_METATYPE(platform::WaveSound::Encoding)

// What a player is told of a file: encoding, channels, rate, and where the
// sound data lie; `playable` false when it must not be played at all.
void TestSound::waveSound_data()
{
    using E = platform::WaveSound::Encoding;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<E>("encoding");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    const QByteArray sound(400, '\x11');
    const QByteArray pcm16 = chunk("fmt ", format(1, 1, 44100, 16));
    // The sound starts at 12 bytes of RIFF header + 24 of format chunk + 8 of data header = 44.
    QTest::newRow("16-bit mono") << riff(pcm16 + chunk("data", sound)) << true << E::Signed16 << 1 << 44100
                                 << 44ll << 400ll;
    QTest::newRow("8-bit stereo") << riff(chunk("fmt ", format(1, 2, 8000, 8)) + chunk("data", sound)) << true
                                  << E::Unsigned8 << 2 << 8000 << 44ll << 400ll;
    // The size is rounded down to whole frames: 400 bytes hold 133 frames of 3 bytes, so 399
    // count.
    QTest::newRow("24-bit") << riff(chunk("fmt ", format(1, 1, 48000, 24)) + chunk("data", sound)) << true
                            << E::Signed24 << 1 << 48000 << 44ll << 399ll;
    QTest::newRow("32-bit") << riff(chunk("fmt ", format(1, 2, 48000, 32)) + chunk("data", sound)) << true
                            << E::Signed32 << 2 << 48000 << 44ll << 400ll;
    QTest::newRow("float") << riff(chunk("fmt ", format(3, 1, 22050, 32)) + chunk("data", sound)) << true
                           << E::Float32 << 1 << 22050 << 44ll << 400ll;
    QTest::newRow("A-law") << riff(chunk("fmt ", format(6, 1, 8000, 8)) + chunk("data", sound)) << true
                           << E::ALaw << 1 << 8000 << 44ll << 400ll;
    QTest::newRow("mu-law") << riff(chunk("fmt ", format(7, 1, 8000, 8)) + chunk("data", sound)) << true
                            << E::MuLaw << 1 << 8000 << 44ll << 400ll;
    // The longer format body moves the sound: 12 + (8 + 40) + 8 = 68.
    QTest::newRow("extensible, 16-bit")
        << riff(chunk("fmt ", format(0xFFFE, 2, 44100, 16, extensible(1))) + chunk("data", sound)) << true
        << E::Signed16 << 2 << 44100 << 68ll << 400ll;
    QTest::newRow("extensible, float")
        << riff(chunk("fmt ", format(0xFFFE, 1, 44100, 32, extensible(3))) + chunk("data", sound)) << true
        << E::Float32 << 1 << 44100 << 68ll << 400ll;
    // An odd-sized chunk before the sound is padded by a byte.
    QTest::newRow("other chunks first")
        << riff(chunk("LIST", "abc") + pcm16 + chunk("fact", "wxyz") + chunk("data", sound)) << true
        << E::Signed16 << 1 << 44100 << 68ll << 400ll;
    // A frame is 2 channels of 2 bytes, so 10 bytes hold two frames and the last 2 bytes are left
    // out.
    QTest::newRow("part of a frame at the end")
        << riff(chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", QByteArray(10, 'x'))) << true
        << E::Signed16 << 2 << 44100 << 44ll << 8ll;
    // A data chunk of length 0 is still playable, unlike a file without a data chunk, which is
    // refused below.
    QTest::newRow("no sound in it") << riff(pcm16 + chunk("data", {})) << true << E::Signed16 << 1 << 44100
                                    << 44ll << 0ll;
    // Reading stops after 64 chunks without the sound: more than real files
    // have, and a file of millions would take minutes.
    QTest::newRow("62 empty chunks first") << riff(QByteArray(62 * 8, '\0') + pcm16 + chunk("data", sound))
                                           << true << E::Signed16 << 1 << 44100 << 540ll << 400ll;

    // Each row must fill every column, but waveSound() returns before it reads the ones after
    // `playable`, so the values here are fillers.
    auto refused = [](const char* name, const QByteArray& file) {
        QTest::newRow(name) << file << false << E::Signed16 << 0 << 0 << 0ll << 0ll;
    };
    // 62 empty chunks, the format and the data make 64, which is just accepted. One more makes the
    // data the 65th chunk, out of reach.
    refused("63 empty chunks first", riff(QByteArray(63 * 8, '\0') + pcm16 + chunk("data", sound)));
    refused("sound data before the format", riff(chunk("data", sound) + pcm16));
    refused("no sound data", riff(pcm16));
    // The header announces 400 bytes and 399 are there; a partly present sound is refused, not
    // shortened.
    refused("sound data cut short", riff(pcm16 + chunk("data", sound)).chopped(1));
    // Here the chunk says 16 bytes and the file ends after 14, while in the next row the chunk
    // itself says 14 and is complete.
    refused("format cut short", riff(pcm16).chopped(2));
    refused("format chunk too small",
        riff(chunk("fmt ", format(1, 1, 44100, 16).left(14)) + chunk("data", sound)));
    refused("MP3 inside", riff(chunk("fmt ", format(0x55, 1, 44100, 16)) + chunk("data", sound)));
    refused("64-bit float", riff(chunk("fmt ", format(3, 1, 44100, 64)) + chunk("data", sound)));
    refused("12-bit", riff(chunk("fmt ", format(1, 1, 44100, 12)) + chunk("data", sound)));
    refused("no channels", riff(chunk("fmt ", format(1, 0, 44100, 16)) + chunk("data", sound)));
    refused("rate 0", riff(chunk("fmt ", format(1, 1, 0, 16)) + chunk("data", sound)));
    refused("extensible, MP3",
        riff(chunk("fmt ", format(0xFFFE, 1, 44100, 16, extensible(0x55))) + chunk("data", sound)));
    refused("not WAVE", QByteArray("RIFF\x10\0\0\0AVI ", 12) + pcm16);
    refused("RIFF alone", "RIFF");
    refused("empty", "");
}

void TestSound::waveSound()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, playable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();

    const auto sound = platform::readWaveSound(path);
    QCOMPARE(sound.has_value(), playable);
    // A refused file has nothing more to check.
    if (!sound)
        return;
    QTEST(sound->encoding, "encoding");
    QTEST(sound->channels, "channels");
    QTEST(sound->rate, "rate");
    QTEST(sound->dataOffset, "offset");
    QTEST(sound->dataSize, "size");
}

void TestSound::waveSoundGivesUpWhenStopped()
{
    QBuffer file;
    // The same kind of file as the playable 16-bit row, so only the flag can account for the
    // refusal. The data is set before open(), as QBuffer ignores setData() on an open buffer.
    file.setData(riff(chunk("fmt ", format(1, 1, 44100, 16)) + chunk("data", QByteArray(400, 'x'))));
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::atomic_bool stop{true};
    QVERIFY(!platform::readWaveSound(file, stop));
    stop = false;
    // The first call may have moved the read position, so the second starts again from the
    // beginning.
    QVERIFY(file.seek(0));
    QVERIFY(platform::readWaveSound(file, stop));
}

// Which entries are opened as sound files: regular ones only, and at once.
void TestSound::openSoundFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opened");
    QTest::newRow("file") << "Alarm 1.wav" << true;
    QTest::newRow("link to a file") << "link.wav" << true;
    // Opening doesn't look at the contents; an empty file is turned down only when it is read as a
    // WAV.
    QTest::newRow("empty file") << "empty.wav" << true;
    // An ordinary open of a pipe for reading waits until someone writes to it, so the refusal has
    // to come without such a wait.
    QTest::newRow("pipe") << "pipe.wav" << false;
    QTest::newRow("device") << "/dev/zero" << false;
    QTest::newRow("folder") << "Alarm 2.wav" << false;
    QTest::newRow("dangling link") << "gone.wav" << false;
    QTest::newRow("missing") << "missing.wav" << false;
}

void TestSound::openSoundFile()
{
    QFETCH(QString, path);
    QFETCH(bool, opened);
    QTemporaryDir root;
    const QDir dir(root.path());
    makeEntries(dir);

    QFile sound;
    QElapsedTimer clock;
    clock.start();
    // filePath() returns an absolute path unchanged, which lets the "/dev/zero" row go past the
    // temporary folder.
    QCOMPARE(platform::openSoundFile(sound, dir.filePath(path)), opened);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // A refused entry must not leave the file open.
    QCOMPARE(sound.isOpen(), opened);
}

// The tone that stands in for a ring's sound: a WAV file every player takes,
// under a second (rings come at least 2 s apart), loud, without a click at
// either end.
void TestSound::toneIsAShortBeepingSound()
{
    QBuffer tone;
    tone.setData(platform::toneWave());
    QVERIFY(tone.open(QIODevice::ReadOnly));
    const std::atomic_bool stop{false};
    const auto sound = platform::readWaveSound(tone, stop);
    QVERIFY(sound);
    QCOMPARE(sound->encoding, platform::WaveSound::Encoding::Signed16);
    QCOMPARE(sound->channels, 1);
    // The sound runs to the very end of the file, so the readAll() below yields just the samples
    // and the last index stays in range.
    QCOMPARE(sound->dataOffset + sound->dataSize, tone.size());
    // One channel of 16 bits makes 2 bytes a frame. At 44100 Hz, for instance, the check below
    // would want more than 22050 and fewer than 44100 frames.
    const qint64 frames = sound->dataSize / 2;
    QVERIFY2(frames > sound->rate / 2 && frames < sound->rate, qPrintable(QString::number(frames)));
    QVERIFY(tone.seek(sound->dataOffset));
    const QByteArray data = tone.readAll();
    const auto sample = [&](qint64 i) { return qFromLittleEndian<qint16>(data.constData() + 2 * i); };
    // The squares are summed as doubles: one alone can reach 2^30, so a few would overflow a
    // 32-bit integer.
    double energy = 0;
    for (qint64 i = 0; i < frames; ++i)
        energy += double(sample(i)) * sample(i);
    // The root mean square must exceed a tenth of full scale, about 3277.
    QVERIFY(std::sqrt(energy / double(frames)) > 0.1 * 32768);
    // A jump from silence to a large value is heard as a click, so the first and last samples must
    // lie within about 0.3 percent of full scale.
    QVERIFY(qAbs(sample(0)) < 100 && qAbs(sample(frames - 1)) < 100);
}

void TestSound::installedPlayerTakesRequests()
{
    RecordingPlayer fake;
    // The fake lives on the stack and so must be taken out again before this function returns.
    // That happens ahead of the first check, as a failing one would return early.
    platform::installSoundPlayer(&fake);
    platform::soundPlayer().playAsync(QStringLiteral("wav\\Alarm 3.wav"), platform::IfUnplayable::Silence);
    platform::soundPlayer().playAsync(QStringLiteral("wav\\Alarm 3.wav"), platform::IfUnplayable::PlayTone);
    platform::installSoundPlayer(nullptr);
    // Both requests arrive, whatever they ask for unplayable files, and the path comes through
    // with its backslash unchanged.
    QCOMPARE(fake.played, QStringList(2, QStringLiteral("wav\\Alarm 3.wav")));

    platform::SoundPlayer& real = platform::soundPlayer();
    QVERIFY(&real != &fake);
    // With no player installed, repeated calls must give the same real player, not a new one each
    // time.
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
    // A `keep` of -1 takes the whole sound, while -2 means that no file is written at all.
    QTest::newRow("the sound") << -1 << 0 << 0u << "";
    QTest::newRow("missing file") << -2 << 0 << 0u << "";
    QTest::newRow("empty file") << 0 << 0 << 0u << "";
    QTest::newRow("RIFF header only") << 12 << 0 << 0u << "";
    QTest::newRow("no sound data") << 36 << 0 << 0u << "";
    QTest::newRow("sound data missing") << 44 << 0 << 0u << "";
    QTest::newRow("cut short") << 20000 << 0 << 0u << "";
    QTest::newRow("not RIFF") << -1 << 0 << 0x20746f4eu << "";
    // Differs from the row two above it only in the data size, overwritten with 0 at offset 40:
    // the sound is empty rather than missing.
    QTest::newRow("empty sound") << 44 << 40 << 0u << "";
    // In little-endian order the patch is 55 00 01 00. With the format chunk first, offset 20 is
    // the start of its body, so this sets the tag to 0x55 and the channels to 1.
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
    // The "cut short" row keeps 20000 bytes, which only cuts something off if the sound is longer.
    QVERIFY(bytes.size() > 20000);
    if (keep >= 0)
        bytes.truncate(keep);
    // Either value being set is enough: "empty sound" writes a 0 at offset 40, and "not RIFF"
    // writes at offset 0.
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
    // The rows with -2 must not open the path for writing: that would block on the pipe, write
    // into the device or create the target of the dangling link.
    if (keep != -2)
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    QElapsedTimer clock;
    // The good sound between two requests for the bad file shows that the player recovers, and
    // that it copes with the bad file again afterwards.
    for (const QString& request : {path, QStringLiteral(ALARM_SOUND), path}) {
        clock.start();
        platform::soundPlayer().playAsync(request, platform::IfUnplayable::PlayTone);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        clock.start();
        // About 50 ms of events; taking a second or more would mean that the player holds up the
        // thread.
        runEventsFor(10);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
}

int main(int argc, char** argv)
{
    // Set before any player exists, so that no test reaches the sound server of the machine it
    // runs on.
    qputenv("PULSE_SERVER", "unix:/nonexistent/zvonibor-test/native");
    // A request that blocks fails its test in a minute rather than at the end of all.
    qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
    // Event loops and timers need an application object. The core one is enough, so the tests run
    // without a display.
    QCoreApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(RUN_DIR));
    TestSound test;
    // The result is nonzero when tests fail, and it becomes the exit code that a test runner looks
    // at.
    return QTest::qExec(&test, argc, argv);
}

#include "test_sound.moc"
