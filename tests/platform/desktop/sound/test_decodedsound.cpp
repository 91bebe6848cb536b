#include "platform/desktop/DecoderProcess.h"
#include "platform/desktop/SoundFiles.h"
#include "platform/desktop/Tone.h"
#include "platform/desktop/sound/DecodedSound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <vector>

using platform::DecodedSound;

namespace {

const std::atomic_bool kNever{false};
// Long enough for any sound the tests decode; one that makes libsndfile loop
// is refused once it has passed.
constexpr std::chrono::seconds kDecodeBound{1};

// The file's sound as the players have it decoded; nothing when they refuse
// it.
std::unique_ptr<DecodedSound> decoded(const QByteArray& file, const std::atomic_bool& stop = kNever)
{
    QTemporaryDir dir;
    QFile sound(dir.filePath(QStringLiteral("sound.wav")));
    if (!sound.open(QIODevice::WriteOnly) || sound.write(file) != file.size() || !sound.flush())
        return nullptr;
    return DecodedSound::ofFile(sound.fileName(), std::chrono::steady_clock::now() + kDecodeBound, stop);
}

// All of a decoded sound's samples, as many frames as it says it has.
std::vector<float> samplesOf(DecodedSound& sound)
{
    std::vector<float> samples(size_t((sound.frames() + 1) * sound.channels()));
    const qint64 got = sound.read(samples.data(), sound.frames() + 1);
    samples.resize(size_t(qMax<qint64>(got, 0) * sound.channels()));
    return samples;
}

double rmsOf(const std::vector<float>& samples, size_t from, size_t to)
{
    double energy = 0;
    for (size_t i = from; i < to; ++i)
        energy += double(samples[i]) * samples[i];
    return std::sqrt(energy / double(to - from));
}

// A second of a 440 Hz sine at half the full scale in every channel, written
// by libsndfile in `encoding`.
QByteArray sine(int encoding, int channels, int rate)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("sine")));
    SF_INFO layout{0, rate, channels, encoding, 0, 0};
    SNDFILE* out = sf_open(path.constData(), SFM_WRITE, &layout);
    if (!out)
        return {};
    std::vector<float> samples(size_t(rate * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.5 * std::sin(2 * M_PI * 440 * double(i / size_t(channels)) / rate));
    sf_writef_float(out, samples.data(), rate);
    sf_close(out);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The sine as MPEG Layer III in a WAV file, as recorders make them; libsndfile
// writes the stream only on its own.
QByteArray mpegSine(int channels, int rate)
{
    const QByteArray stream = sine(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, channels, rate);
    // MPEGLAYER3WAVEFORMAT: ID, flags, block size, frames per block, codec delay.
    QByteArray mpeg(14, '\0');
    qToLittleEndian(quint16(12), mpeg.data());
    qToLittleEndian(quint16(1), mpeg.data() + 2);
    qToLittleEndian(quint32(2), mpeg.data() + 4);
    qToLittleEndian(quint16(417), mpeg.data() + 8);
    qToLittleEndian(quint16(1), mpeg.data() + 10);
    qToLittleEndian(quint16(1393), mpeg.data() + 12);
    QByteArray frames(4, '\0');
    qToLittleEndian(quint32(rate), frames.data());
    return riff(chunk("fmt ", format(0x55, quint16(channels), quint32(rate), 0, mpeg)) + chunk("fact", frames)
        + chunk("data", stream));
}

} // namespace

class TestDecodedSound : public QObject {
    Q_OBJECT

private slots:
    void waveSound_data();
    void waveSound();
    void everyEncoding_data();
    void everyEncoding();
    void waveSoundGivesUpWhenStopped();
    void playableEntries_data();
    void playableEntries();
    void lateFirstFramesGiveWayToTheTone();
    void toneIsAShortBeepingSound();
};

// What a player is told of a file: channels, rate and frames; `playable`
// false when it must not be played at all. Every frame it tells of is read.
void TestDecodedSound::waveSound_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");
    const QByteArray sound(400, '\x11');
    const QByteArray pcm16 = chunk("fmt ", format(1, 1, 44100, 16));
    QTest::newRow("16-bit mono") << riff(pcm16 + chunk("data", sound)) << true << 1 << 44100 << 200ll;
    QTest::newRow("8-bit stereo") << riff(chunk("fmt ", format(1, 2, 8000, 8)) + chunk("data", sound)) << true
                                  << 2 << 8000 << 200ll;
    QTest::newRow("24-bit") << riff(chunk("fmt ", format(1, 1, 48000, 24)) + chunk("data", sound)) << true
                            << 1 << 48000 << 133ll;
    QTest::newRow("32-bit") << riff(chunk("fmt ", format(1, 2, 48000, 32)) + chunk("data", sound)) << true
                            << 2 << 48000 << 50ll;
    QTest::newRow("float") << riff(chunk("fmt ", format(3, 1, 22050, 32)) + chunk("data", sound)) << true << 1
                           << 22050 << 100ll;
    QTest::newRow("A-law") << riff(chunk("fmt ", format(6, 1, 8000, 8)) + chunk("data", sound)) << true << 1
                           << 8000 << 400ll;
    QTest::newRow("mu-law") << riff(chunk("fmt ", format(7, 1, 8000, 8)) + chunk("data", sound)) << true << 1
                            << 8000 << 400ll;
    QTest::newRow("extensible, 16-bit")
        << riff(chunk("fmt ", format(0xFFFE, 2, 44100, 16, extensible(1))) + chunk("data", sound)) << true
        << 2 << 44100 << 100ll;
    QTest::newRow("extensible, float")
        << riff(chunk("fmt ", format(0xFFFE, 1, 44100, 32, extensible(3))) + chunk("data", sound)) << true
        << 1 << 44100 << 100ll;
    // An odd-sized chunk before the sound is padded by a byte.
    QTest::newRow("other chunks first")
        << riff(chunk("JUNK", "abc") + pcm16 + chunk("fact", "wxyz") + chunk("data", sound)) << true << 1
        << 44100 << 200ll;
    QTest::newRow("names in a LIST chunk") << riff(
        pcm16 + chunk("LIST", "INFO" + chunk("INAM", "Alarm") + chunk("ISFT", "sox")) + chunk("data", sound))
                                           << true << 1 << 44100 << 200ll;
    QTest::newRow("part of a frame at the end")
        << riff(chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", QByteArray(10, 'x'))) << true << 2
        << 44100 << 2ll;
    // Copied in while it rings, or left by a recorder that stopped: what is
    // there plays.
    QTest::newRow("sound data cut short")
        << riff(pcm16 + chunk("data", sound)).chopped(2) << true << 1 << 44100 << 199ll;
    QTest::newRow("32 channels") << riff(chunk("fmt ", format(1, 32, 8000, 16)) + chunk("data", sound))
                                 << true << 32 << 8000 << 6ll;
    QTest::newRow("384 kHz") << riff(chunk("fmt ", format(1, 1, 384000, 16)) + chunk("data", sound)) << true
                             << 1 << 384000 << 200ll;
    QByteArray someChunks;
    for (int i = 0; i < 100; ++i)
        someChunks += chunk("abcd", {});
    QTest::newRow("100 empty chunks first")
        << riff(someChunks + pcm16 + chunk("data", sound)) << true << 1 << 44100 << 200ll;

    auto refused = [](const char* name, const QByteArray& file) {
        QTest::newRow(name) << file << false << 0 << 0 << 0ll;
    };
    // libsndfile looks for the sound among the first few thousand chunks
    // only, which takes milliseconds.
    QByteArray manyChunks;
    for (int i = 0; i < 100'000; ++i)
        manyChunks += chunk("abcd", {});
    refused("100,000 empty chunks first", riff(manyChunks + pcm16 + chunk("data", sound)));
    // An entry larger than its LIST chunk would keep libsndfile going round
    // for ever.
    QByteArray tooLarge = chunk("LIST", "INFO" + chunk("abcd", "sox"));
    qToLittleEndian(quint32(0xfffffff7), tooLarge.data() + 16);
    refused("LIST entry larger than the chunk", riff(pcm16 + tooLarge + chunk("data", sound)));
    // Found by the fuzzer: files on which libsndfile looped for ever, LIST
    // or INFO chunks that it comes upon off the chunks' grid among them.
    const QDir found(QStringLiteral(WAVE_FOUND));
    QVERIFY(!found.entryList(QDir::Files).isEmpty());
    for (const QFileInfo& entry : found.entryInfoList(QDir::Files)) {
        QFile file(entry.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        refused(qPrintable(QStringLiteral("found: ") + entry.fileName()), file.readAll());
    }
    refused("no sound data", riff(pcm16));
    refused("no sound in it", riff(pcm16 + chunk("data", {})));
    refused("format cut short", riff(pcm16).chopped(2));
    refused("format chunk too small",
        riff(chunk("fmt ", format(1, 1, 44100, 16).left(14)) + chunk("data", sound)));
    refused("unknown encoding", riff(chunk("fmt ", format(0x1234, 1, 44100, 16)) + chunk("data", sound)));
    refused("no channels", riff(chunk("fmt ", format(1, 0, 44100, 16)) + chunk("data", sound)));
    // More than sound servers take.
    refused("33 channels", riff(chunk("fmt ", format(1, 33, 8000, 16)) + chunk("data", sound)));
    refused("rate 0", riff(chunk("fmt ", format(1, 1, 0, 16)) + chunk("data", sound)));
    refused("400 kHz", riff(chunk("fmt ", format(1, 1, 400000, 16)) + chunk("data", sound)));
    refused("not WAVE", QByteArray("RIFF\x10\0\0\0AVI ", 12) + pcm16);
    refused("RIFF alone", "RIFF");
    refused("empty", "");
    // Sounds that libsndfile decodes, named .wav, in other containers.
    refused("AIFF", sine(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000));
    refused("FLAC", sine(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000));
    refused("Sun AU", sine(SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 8000));
    refused("MPEG Layer III stream", sine(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100));
    // libsndfile hunts through a malformed RF64 file for chunks of any kind,
    // where it may loop for ever (the fuzzer found several ways).
    const QByteArray rf64 = sine(SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 8000);
    QVERIFY(rf64.mid(12, 4) == "ds64");
    const qsizetype format = rf64.indexOf("fmt ");
    QVERIFY(format > 12);
    refused("RF64 without its ds64 chunk first", QByteArray(rf64).replace(12, 4, "ds28"));
    refused("RF64 with a marker that is not text", QByteArray(rf64).replace(format, 1, "\x01"));
}

void TestDecodedSound::waveSound()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, playable);
    QVERIFY(!file.isNull());

    const auto sound = decoded(file);
    QCOMPARE(bool(sound), playable);
    if (!sound)
        return;
    QTEST(sound->channels(), "channels");
    QTEST(sound->rate(), "rate");
    QTEST(sound->frames(), "frames");
    QCOMPARE(qint64(samplesOf(*sound).size()), sound->frames() * sound->channels());
}

// Every encoding libsndfile writes into WAV files, and MPEG Layer III: the
// sine comes out at its rate and channel count, as loud as it went in.
// Lossy encodings may round the sound up to whole blocks.
void TestDecodedSound::everyEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    auto row = [](const char* name, int encoding, int channels, int rate) {
        QTest::newRow(name) << sine(encoding, channels, rate) << channels << rate;
    };
    row("16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100);
    row("unsigned 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 22050);
    row("24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000);
    row("32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 48000);
    row("float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100);
    row("64-bit float", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 44100);
    row("A-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 8000);
    row("mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000);
    row("IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000);
    row("IMA ADPCM, stereo", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 22050);
    row("Microsoft ADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 11025);
    row("GSM 6.10", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000);
    row("extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 48000);
    row("RF64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 44100);
    row("RF64, float", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 1, 44100);
    QTest::newRow("MPEG Layer III") << mpegSine(1, 44100) << 1 << 44100;
}

void TestDecodedSound::everyEncoding()
{
    QFETCH(QByteArray, file);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QVERIFY(!file.isEmpty());

    const auto sound = decoded(file);
    QVERIFY(sound);
    QCOMPARE(sound->channels(), channels);
    QCOMPARE(sound->rate(), rate);
    QVERIFY2(sound->frames() >= rate && sound->frames() < rate + rate / 10,
        qPrintable(QString::number(sound->frames())));
    const std::vector<float> samples = samplesOf(*sound);
    QCOMPARE(qint64(samples.size()), sound->frames() * channels);
    // A sine at half the full scale: RMS 0.354.
    const double level = rmsOf(samples, 0, size_t(rate * channels));
    QVERIFY2(level > 0.3 && level < 0.4, qPrintable(QString::number(level)));
}

void TestDecodedSound::waveSoundGivesUpWhenStopped()
{
    const QByteArray file
        = riff(chunk("fmt ", format(1, 1, 44100, 16)) + chunk("data", QByteArray(400'000, 'x')));
    std::atomic_bool stop{true};
    QVERIFY(!decoded(file, stop));
    stop = false;
    const auto sound = decoded(file, stop);
    QVERIFY(sound);
    std::vector<float> samples(200);
    QCOMPARE(sound->read(samples.data(), 100), 100);
    stop = true;
    QCOMPARE(sound->read(samples.data(), 100), 0);
}

// Which entries are played: regular files that hold a sound, and nothing
// waits for a pipe or a device.
void TestDecodedSound::playableEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("played");
    QTest::newRow("file") << "Alarm 1.wav" << true;
    QTest::newRow("link to a file") << "link.wav" << true;
    QTest::newRow("empty file") << "empty.wav" << false;
    QTest::newRow("pipe") << "pipe.wav" << false;
    QTest::newRow("device") << "/dev/zero" << false;
    QTest::newRow("folder") << "Alarm 2.wav" << false;
    QTest::newRow("dangling link") << "gone.wav" << false;
    QTest::newRow("missing") << "missing.wav" << false;
}

void TestDecodedSound::playableEntries()
{
    QFETCH(QString, path);
    QFETCH(bool, played);
    QTemporaryDir root;
    const QDir dir(root.path());
    makeEntries(dir);

    QElapsedTimer clock;
    clock.start();
    const auto sound = DecodedSound::ofFile(dir.filePath(path), platform::kNoDeadline, kNever);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(bool(sound), played);
}

// A ring whose file has not given its first frames by their deadline plays
// the tone; a preview waits for its file, and a ring in time plays the file.
void TestDecodedSound::lateFirstFramesGiveWayToTheTone()
{
    using platform::IfUnplayable;
    const QString path = QStringLiteral(ALARM_SOUND);
    const qint64 toneFrames = qint64(platform::toneSamples().size());
    const auto past = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    const auto late = DecodedSound::forRequest(path, IfUnplayable::PlayTone, past, kNever);
    QVERIFY(late);
    QCOMPARE(late->frames(), toneFrames);

    // The helper killed ends at once, and the next request waits for it.
    const auto preview = DecodedSound::forRequest(path, IfUnplayable::Silence, past, kNever);
    QVERIFY(preview);
    QVERIFY(preview->frames() != toneFrames);
    const auto inTime = DecodedSound::forRequest(
        path, IfUnplayable::PlayTone, std::chrono::steady_clock::now() + platform::kRingStartBound, kNever);
    QVERIFY(inTime);
    QCOMPARE(inTime->frames(), preview->frames());
}

// The tone that stands in for a ring's sound: under a second (rings come at
// least 2 s apart), loud, without a click at either end.
void TestDecodedSound::toneIsAShortBeepingSound()
{
    const auto tone = DecodedSound::tone(kNever);
    QCOMPARE(tone->channels(), 1);
    const qint64 frames = tone->frames();
    QVERIFY2(frames > tone->rate() / 2 && frames < tone->rate(), qPrintable(QString::number(frames)));
    const std::vector<float> samples = samplesOf(*tone);
    QCOMPARE(qint64(samples.size()), frames);
    QVERIFY(rmsOf(samples, 0, samples.size()) > 0.1);
    QVERIFY(qAbs(samples.front()) < 0.003 && qAbs(samples.back()) < 0.003);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::useDecoderAt(QStringLiteral(DECODER));
    TestDecodedSound test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_decodedsound.moc"
