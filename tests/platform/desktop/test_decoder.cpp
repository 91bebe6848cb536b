#include "platform/desktop/DecoderProcess.h"
#include "platform/desktop/PcmWave.h"
#include "platform/desktop/decoder/Protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::DecoderProcess;
using namespace std::chrono_literals;

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

struct Run {
    int status = -1;
    QByteArray output;
};

// The helper at `helper` decoding `path` to the end, as the program starts it
// but for its standard error, which tells what went wrong.
Run runHelper(const char* helper, const QString& path)
{
    Run run;
    int out[2];
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, out[0]);
    QByteArray name = QFile::encodeName(path);
    char decode[] = "decode";
    char* arguments[] = {const_cast<char*>(helper), decode, name.data(), nullptr};
    char* environment[] = {nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, helper, &files, nullptr, arguments, environment);
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    char buffer[65536];
    for (ssize_t got; !failed && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, got);
    ::close(out[0]);
    if (!failed)
        ::waitpid(pid, &run.status, 0);
    return run;
}

// A second of silence, 16-bit mono at 8 kHz.
QByteArray silentWave()
{
    return platform::pcmWaveHeader(8000, 1, 8000) + QByteArray(16000, '\0');
}

// The helper's children of this process that have ended but not been
// reaped.
int unreapedChildren()
{
    int zombies = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child.trimmed())));
            if (!child.trimmed().isEmpty() && stat.open(QIODevice::ReadOnly)
                && stat.readAll().split(')').value(1).trimmed().startsWith('Z'))
                ++zombies;
        }
    }
    return zombies;
}

bool noUnreapedChildrenWithin(std::chrono::milliseconds bound)
{
    QElapsedTimer clock;
    clock.start();
    while (unreapedChildren() > 0 && clock.elapsed() < bound.count())
        QTest::qSleep(10);
    return unreapedChildren() == 0;
}

} // namespace

class TestDecoder : public QObject {
    Q_OBJECT

private slots:
    void sandboxEndsWhatDecodingNeverDoes_data();
    void sandboxEndsWhatDecodingNeverDoes();
    void killedAtItsDeadlineAndReaped();
    void lookUps_data();
    void lookUps();
};

// What a file that took over a codec might do, tried inside the sandbox by
// the helper's test build: each is ended by the kernel. `signal` 0: the
// helper ends of itself, with `status`.
void TestDecoder::sandboxEndsWhatDecodingNeverDoes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("helper");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    const QByteArray probe(PROBE), decoder(DECODER);
    QTest::newRow("open a file") << QByteArray("PROBE open") << probe << SIGSYS << 0;
    QTest::newRow("connect") << QByteArray("PROBE connect") << probe << SIGSYS << 0;
    QTest::newRow("run a program") << QByteArray("PROBE exec") << probe << SIGSYS << 0;
    QTest::newRow("crash") << QByteArray("PROBE crash") << probe << SIGSEGV << 0;
    // Out of address space, the allocator fails, and the abort that
    // follows is not let through either.
    QTest::newRow("allocate without end") << QByteArray("PROBE allocate") << probe << SIGSYS << 0;
    QTest::newRow("a sound, decoded") << silentWave() << probe << 0 << 0;
    // The shipped helper has no such hooks: it is no sound.
    QTest::newRow("the helper, asked to open") << QByteArray("PROBE open") << decoder << 0 << 1;
    QTest::newRow("the helper, a sound") << silentWave() << decoder << 0 << 0;
}

void TestDecoder::sandboxEndsWhatDecodingNeverDoes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, helper);
    QFETCH(int, signal);
    QFETCH(int, status);
    QTemporaryDir dir;
    const Run run = runHelper(helper.constData(), writeFile(dir, QStringLiteral("sound.wav"), file));

    QCOMPARE(WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0, signal);
    if (signal)
        return;
    QVERIFY(WIFEXITED(run.status));
    QCOMPARE(WEXITSTATUS(run.status), status);
    if (status) {
        QCOMPARE(run.output, QByteArray());
        return;
    }
    platform::decoder::SoundHeader header{};
    QVERIFY(run.output.size() >= qsizetype(sizeof header));
    std::memcpy(&header, run.output.constData(), sizeof header);
    QCOMPARE(header.channels, 1);
    QCOMPARE(header.rate, 8000);
    QCOMPARE(header.frames, 8000);
    QCOMPARE(run.output.size() - qsizetype(sizeof header), 8000 * qsizetype(sizeof(float)));
}

// A helper that does not answer by its deadline is killed, the caller never
// waits longer, and every helper, killed or done, is reaped.
void TestDecoder::killedAtItsDeadlineAndReaped()
{
    QTemporaryDir dir;
    platform::useDecoderAt(QStringLiteral(PROBE));
    const QString spin = writeFile(dir, QStringLiteral("spin.wav"), "PROBE spin");
    const QString sound = writeFile(dir, QStringLiteral("sound.wav"), silentWave());
    platform::decoder::SoundHeader header{};
    for (int i = 0; i < 3; ++i) {
        DecoderProcess late;
        QCOMPARE(late.start(platform::decoder::kDecode, spin, platform::kNoDeadline),
            DecoderProcess::Start::Started);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(late.read(&header, sizeof header, nullptr, std::chrono::steady_clock::now() + 200ms), 0u);
        QVERIFY2(
            clock.elapsed() >= 190 && clock.elapsed() < 400, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!late.ended());
    }
    {
        DecoderProcess done;
        QCOMPARE(done.start(platform::decoder::kDecode, sound, platform::kNoDeadline),
            DecoderProcess::Start::Started);
        QByteArray all(100'000, '\0');
        QCOMPARE(done.read(all.data(), size_t(all.size()), nullptr, platform::kNoDeadline),
            sizeof header + 8000 * sizeof(float));
        QVERIFY(done.ended());
    }
    QVERIFY(noUnreapedChildrenWithin(1s));

    platform::useDecoderAt(QStringLiteral("/nonexistent/zvonibor-decoder"));
    DecoderProcess none;
    QCOMPARE(none.start(platform::decoder::kDecode, sound, platform::kNoDeadline),
        DecoderProcess::Start::NoProcess);
}

// A look-up through the helper answers as fileExists, and so does one where
// no helper can be had.
void TestDecoder::lookUps_data()
{
    QTest::addColumn<QString>("helper");
    for (const char* helper : {DECODER, "/nonexistent/zvonibor-decoder"})
        QTest::newRow(helper) << QString::fromLatin1(helper);
}

void TestDecoder::lookUps()
{
    QFETCH(QString, helper);
    platform::useDecoderAt(helper);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("Alarm 1.wav"), "RIFF");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("gone.wav"))));
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    QCOMPARE(platform::fileExistsInHelper(file, deadline), std::optional<bool>(true));
    QCOMPARE(platform::fileExistsInHelper(dir.filePath(QStringLiteral("gone.wav")), deadline),
        std::optional<bool>(true));
    QCOMPARE(platform::fileExistsInHelper(dir.path(), deadline), std::optional<bool>(false));
    QCOMPARE(platform::fileExistsInHelper(dir.filePath(QStringLiteral("missing.wav")), deadline),
        std::optional<bool>(false));
    QVERIFY(noUnreapedChildrenWithin(1s));
}

QTEST_GUILESS_MAIN(TestDecoder)
#include "test_decoder.moc"
