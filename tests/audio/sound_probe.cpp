// Drives the program's real sound player and checks what a sound server
// recorded from it. Times are milliseconds of the system's monotonic clock,
// the same in every process.
//
//   sound_probe serve
//       Reads request lines from standard input and passes each to the real
//       player at once: "play PATH" plays PATH or nothing, "ring PATH" plays
//       PATH or the program's tone, "limited PATH" plays PATH with the address
//       space limited to what the process uses already, so that no thread can
//       be made. Prints "played MS PATH call_ms=N" for each, MS being its time
//       and N how long the call took. Ends at "quit" or at the end of the
//       input.
//
//   sound_probe tone WAV
//       Writes the program's tone into the file WAV.
//
//   sound_probe record SINK RECORDING
//       Records the monitor of SINK into RECORDING (raw signed 16-bit mono
//       44100 Hz) without asking for a latency, so the sink keeps the latency
//       its players ask for. Prints "MS BYTES" as data arrive: their time and
//       the size of RECORDING then. Runs until killed.
//
//   sound_probe heard RECORDING ARRIVALS MS
//       ARRIVALS being what record printed: prints "FROM UNTIL" for each
//       stretch of sound, the times its first and last 5 ms arrived, less MS.
//
//   sound_probe check RECORDING PATH@MS...
//       RECORDING is raw signed 16-bit mono 44100 Hz audio. Each PATH@MS is one
//       play request, in order, MS being its time as printed by serve. Finds
//       where each sound starts in the recording, checks that it is that sound
//       from its beginning, heard alone, up to the next request's sound or to
//       its own end, and that silence follows the last one. Exit 0 when all
//       holds.

#include "platform/desktop/PcmWave.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/Tone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRate = 44100;

qint64 now()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// Plays with the address space limited to its present size, as under a
// `ulimit -v` that the program has reached: no thread stack fits.
void playLimited(const QString& path)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    const rlim_t used = statm.readLine().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit tight{used + (1 << 20), limit.rlim_max};
    setrlimit(RLIMIT_AS, &tight);
    platform::soundPlayer().playAsync(path, platform::IfUnplayable::Silence);
    setrlimit(RLIMIT_AS, &limit);
}

int serve(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(RUN_DIR));
    // Loaded now, so that the first request finds the module in place; not
    // prepared, so that the first request makes the player's thread.
    platform::soundPlayer();
    QTextStream out(stdout);
    QByteArray pending;
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) { // end of input
            app.quit();
            return;
        }
        pending.append(chunk, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString command = line.section(u' ', 0, 0);
            const QString path = line.section(u' ', 1);
            const qint64 at = now();
            if (command == QLatin1String("quit"))
                return app.quit();
            if (command == QLatin1String("play"))
                platform::soundPlayer().playAsync(path, platform::IfUnplayable::Silence);
            else if (command == QLatin1String("ring"))
                platform::soundPlayer().playAsync(path, platform::IfUnplayable::PlayTone);
            else if (command == QLatin1String("limited"))
                playLimited(path);
            else
                continue;
            out << "played " << at << ' ' << path << " call_ms=" << now() - at << Qt::endl;
        }
    });
    return app.exec();
}

int tone(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    const std::vector<float> tone = platform::toneSamples();
    const QByteArray wave = platform::pcmWaveHeader(platform::kToneRate, 1, qint64(tone.size()))
        + platform::pcm16(tone.data(), qsizetype(tone.size()));
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size() ? 0 : 1;
}

int record(const char* sink, const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "sound_probe");
    if (fd < 0 || pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return 1;
    while (pa_context_get_state(context) != PA_CONTEXT_READY)
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || pa_mainloop_iterate(loop, 1, nullptr) < 0)
            return 1;
    const pa_sample_spec layout{PA_SAMPLE_S16LE, kRate, 1};
    pa_stream* stream = pa_stream_new(context, "record", &layout, nullptr);
    // Data in 5 ms pieces, and no PA_STREAM_ADJUST_LATENCY: the sink's
    // latency stays what the players make it.
    const uint32_t any = uint32_t(-1);
    const pa_buffer_attr buffer{any, any, any, any, uint32_t(pa_usec_to_bytes(5000, &layout))};
    const QByteArray monitor = QByteArray(sink) + ".monitor";
    if (pa_stream_connect_record(stream, monitor.constData(), &buffer, PA_STREAM_NOFLAGS) < 0)
        return 1;
    qint64 bytes = 0;
    for (;;) {
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0 || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            return 1;
        const void* data = nullptr;
        size_t size = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 && size > 0) {
            // A hole in the stream is silence.
            const QByteArray piece = data ? QByteArray(static_cast<const char*>(data), qsizetype(size))
                                          : QByteArray(qsizetype(size), '\0');
            if (::write(fd, piece.constData(), size_t(piece.size())) != piece.size())
                return 1;
            bytes += piece.size();
            pa_stream_drop(stream);
            std::printf("%lld %lld\n", static_cast<long long>(now()), static_cast<long long>(bytes));
            std::fflush(stdout);
        }
    }
}

using Signal = std::vector<float>;

// Signed 16-bit little-endian samples of bytes[from, from + 2 count), as -1..1.
Signal samples(const QByteArray& bytes, qsizetype from, qsizetype count)
{
    Signal s(size_t(std::max<qsizetype>(0, count)));
    for (size_t i = 0; i < s.size(); ++i) {
        const qsizetype at = from + qsizetype(2 * i);
        s[i] = float(qint16(quint16(uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8)))) / 32768.0f;
    }
    return s;
}

std::optional<Signal> readRaw(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    return samples(bytes, 0, bytes.size() / 2);
}

// The samples of a 16-bit mono 44100 Hz PCM WAV file, or nothing.
std::optional<Signal> readWav(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray b = f.readAll();
    auto u16 = [&](qsizetype at) { return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8)); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return std::nullopt;
    bool mono16 = false;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = u32(at + 4);
        if (id == "fmt " && at + 24 <= b.size())
            mono16 = u16(at + 8) == 1 && u16(at + 10) == 1 && u32(at + 12) == kRate && u16(at + 22) == 16;
        if (id == "data" && mono16)
            return samples(b, at + 8, std::min(size, b.size() - at - 8) / 2);
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

constexpr double kWindowMs = 40;
constexpr double kAlike = 0.9;   // correlation of a window that holds the sound
constexpr double kQuiet = 0.003; // RMS of a stretch without sound

size_t ms(double v)
{
    return size_t(std::max(0.0, v) * kRate / 1000.0);
}

double rms(const Signal& s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    if (from >= to)
        return 0.0;
    double e = 0;
    for (size_t k = from; k < to; ++k)
        e += double(s[k]) * s[k];
    return std::sqrt(e / double(to - from));
}

// Normalised correlation of rec[at, at+n) with ref[from, from+n); 0 over silence.
double match(const Signal& rec, size_t at, const Signal& ref, size_t from, size_t n)
{
    if (at + n > rec.size() || from + n > ref.size() || n == 0)
        return 0.0;
    double xy = 0, xx = 0, yy = 0;
    for (size_t k = 0; k < n; ++k) {
        xy += double(rec[at + k]) * ref[from + k];
        xx += double(rec[at + k]) * rec[at + k];
        yy += double(ref[from + k]) * ref[from + k];
    }
    if (xx < 1e-10 * double(n) || yy < 1e-10 * double(n))
        return 0.0;
    return xy / std::sqrt(xx * yy);
}

// The length of the sound without its trailing silence.
size_t audibleLength(const Signal& s)
{
    size_t n = s.size();
    while (n > 0 && std::fabs(s[n - 1]) < 1e-4f)
        --n;
    return n;
}

// The first sample of the recording that is not quiet.
size_t audibleStart(const Signal& rec)
{
    size_t at = 0;
    while (at < rec.size() && std::fabs(rec[at]) < kQuiet)
        ++at;
    return at;
}

// Where the sound starts in rec[lo, hi]. Its first 400 ms point out the
// candidates; its first n samples decide among them, since a tone matches
// itself a few periods away and a beep the next beep.
std::optional<size_t> findOnset(const Signal& rec, const Signal& ref, size_t n, size_t lo, size_t hi)
{
    const size_t opening = std::min(n, ms(400));
    hi = std::min(hi, rec.size() > n ? rec.size() - n : 0);
    std::vector<double> alike;
    for (size_t at = lo; at < hi; ++at)
        alike.push_back(match(rec, at, ref, 0, opening));
    if (alike.empty())
        return std::nullopt;
    const double best = *std::max_element(alike.begin(), alike.end());
    if (best < kAlike)
        return std::nullopt;
    size_t onset = 0;
    double whole = -1;
    for (size_t k = 0; k < alike.size(); ++k) {
        if (alike[k] < best - 0.05)
            continue;
        const double m = match(rec, lo + k, ref, 0, n);
        if (m > whole + 1e-4) {
            whole = m;
            onset = lo + k;
        }
    }
    return onset;
}

struct Heard {
    size_t upTo = 0; // end of the last window found
    int misses = 0;  // windows found nowhere
};

// Follows ref[0, length) through the recording from `onset` on, window by
// window, the alignment free to drift a little (the server may resample). A
// window not found where expected is looked for 100 ms around it, as a glitch
// of the server shifts what follows; where the sound pauses, the recording
// must be quiet too.
Heard follow(const Signal& rec, const Signal& ref, size_t onset, size_t length)
{
    const size_t w = ms(kWindowMs);
    Heard heard;
    size_t lag = onset;
    auto find = [&](size_t at, size_t slack) {
        double best = 0;
        size_t bestLag = lag;
        for (size_t l = lag > slack ? lag - slack : 0; l <= lag + slack; ++l) {
            const double m = match(rec, l + at, ref, at, w);
            if (m > best) {
                best = m;
                bestLag = l;
            }
        }
        if (best < kAlike)
            return false;
        lag = bestLag;
        return true;
    };
    for (size_t at = 0; at + w <= length; at += w) {
        const bool found = rms(ref, at, at + w) < kQuiet / 3 ? rms(rec, lag + at, lag + at + w) <= kQuiet
                                                             : find(at, ms(0.25)) || find(at, ms(100));
        if (found)
            heard.upTo = at + w;
        else
            ++heard.misses;
    }
    return heard;
}

// When sound arrived from record, relative to MS: a line "FROM UNTIL" for
// each stretch of it, the arrival times of its first and last 5 ms that were
// not quiet; stretches apart by less than 20 ms of quiet are one.
int heard(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(2);
    const auto rec = readRaw(args.value(0));
    QFile log(args.value(1));
    if (!rec || args.size() != 3 || !log.open(QIODevice::ReadOnly)) {
        out << "cannot read the recording or its arrivals" << Qt::endl;
        return 2;
    }
    std::vector<std::pair<qint64, qint64>> arrivals; // time, bytes recorded by then
    while (!log.atEnd()) {
        const QList<QByteArray> fields = log.readLine().simplified().split(' ');
        if (fields.size() == 2)
            arrivals.emplace_back(fields[0].toLongLong(), fields[1].toLongLong());
    }
    const qint64 asked = args[2].toLongLong();
    const size_t w = ms(5);
    std::optional<std::pair<qint64, qint64>> stretch;
    size_t quiet = 0;
    auto arrival = arrivals.begin();
    for (size_t at = 0; at + w <= rec->size(); at += w) {
        while (arrival != arrivals.end() && arrival->second < qint64(2 * (at + w)))
            ++arrival;
        if (arrival == arrivals.end())
            break;
        if (rms(*rec, at, at + w) <= kQuiet) {
            if (stretch && ++quiet == 4) {
                out << stretch->first << ' ' << stretch->second << Qt::endl;
                stretch.reset();
            }
            continue;
        }
        quiet = 0;
        const qint64 when = arrival->first - asked;
        stretch = std::pair{stretch ? stretch->first : when, when};
    }
    if (stretch)
        out << stretch->first << ' ' << stretch->second << Qt::endl;
    return 0;
}

struct Request {
    QString path;
    double askedAt; // ms
    Signal ref;
    size_t length;
    size_t onset = 0;
};

int check(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(2);
    const auto rec = readRaw(args.value(0));
    if (!rec || args.size() < 2) {
        out << "cannot read the recording or no requests given" << Qt::endl;
        return 2;
    }
    std::vector<Request> requests;
    for (const QString& arg : args.mid(1)) {
        const qsizetype at = arg.lastIndexOf(u'@');
        const auto ref = readWav(arg.left(at));
        if (at < 0 || !ref) {
            out << "cannot read " << arg << Qt::endl;
            return 2;
        }
        requests.push_back({arg.left(at), arg.mid(at + 1).toDouble(), *ref, audibleLength(*ref)});
    }

    for (size_t i = 0; i < requests.size(); ++i) {
        Request& r = requests[i];
        size_t lo = 0, hi = rec->size();
        if (i == 0) {
            // Near the first sound at all, so the search stays short, and
            // short of the next request's sound: when that is the same one,
            // a server that resamples may make its start the closer match.
            lo = audibleStart(*rec);
            lo = lo > ms(100) ? lo - ms(100) : 0;
            hi = lo + ms(400);
            if (requests.size() > 1)
                hi = std::min(hi, lo + ms(requests[1].askedAt - r.askedAt));
        } else {
            const size_t expected = requests[0].onset + ms(r.askedAt - requests[0].askedAt);
            lo = std::max(requests[i - 1].onset + ms(50), expected > ms(250) ? expected - ms(250) : 0);
            hi = expected + ms(500);
        }
        // All of it, or less when the next request cuts it off sooner.
        size_t n = r.length;
        if (i + 1 < requests.size())
            n = std::min(n, ms(requests[i + 1].askedAt - r.askedAt - 100));
        const auto onset = findOnset(*rec, r.ref, n, lo, hi);
        if (!onset) {
            out << "request " << i + 1 << " (" << r.path << "): its start is not in the recording"
                << Qt::endl;
            return 1;
        }
        r.onset = *onset;
    }

    bool ok = true;
    for (size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        // Heard from its beginning to its end, or, when the next one starts
        // before that, until 100 ms before it (the server's switch), with at
        // most two windows lost to glitches.
        size_t length = r.length;
        const bool cut = i + 1 < requests.size() && requests[i + 1].onset < r.onset + r.length;
        if (cut) {
            const size_t until = requests[i + 1].onset - r.onset;
            length = until > ms(100) ? until - ms(100) : 0;
        }
        const size_t windows = length / ms(kWindowMs);
        const Heard heard = follow(*rec, r.ref, r.onset, length);
        const double gap = i ? double(r.onset - requests[i - 1].onset) * 1000.0 / kRate : 0.0;
        const double asked = i ? r.askedAt - requests[i - 1].askedAt : 0.0;
        const bool onTime = i == 0 || std::fabs(gap - asked) <= 150;
        out << QStringLiteral("request %1 (%2): starts at %3 s, %4 ms after the previous one "
                              "(asked %5 ms); heard up to %6 of %7 ms, %8 windows lost%9")
                   .arg(i + 1)
                   .arg(r.path.section(u'/', -1))
                   .arg(double(r.onset) / kRate, 0, 'f', 3)
                   .arg(gap, 0, 'f', 0)
                   .arg(asked, 0, 'f', 0)
                   .arg(double(heard.upTo) * 1000 / kRate, 0, 'f', 0)
                   .arg(double(windows * ms(kWindowMs)) * 1000 / kRate, 0, 'f', 0)
                   .arg(heard.misses)
                   .arg(cut ? QStringLiteral(", cut off by the next") : QString())
            << Qt::endl;
        ok = ok && onTime && windows > 0 && heard.upTo == windows * ms(kWindowMs) && heard.misses <= 2;
    }
    const Request& last = requests.back();
    const size_t after = last.onset + last.length + ms(50);
    const double tail = rms(*rec, after, rec->size());
    out << QStringLiteral("after the last sound: RMS %1 over %2 ms")
               .arg(tail, 0, 'g', 3)
               .arg(double(rec->size() - std::min(after, rec->size())) * 1000 / kRate, 0, 'f', 0)
        << Qt::endl;
    ok = ok && after + ms(100) <= rec->size() && tail <= kQuiet;
    out << (ok ? "ok" : "FAILED") << Qt::endl;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "serve")
        return serve(argc, argv);
    if (mode == "check")
        return check(argc, argv);
    if (mode == "tone" && argc == 3)
        return tone(argv[2]);
    if (mode == "record" && argc == 4)
        return record(argv[2], argv[3]);
    if (mode == "heard")
        return heard(argc, argv);
    std::fprintf(stderr,
        "usage: %s serve | tone WAV | record SINK RECORDING | heard RECORDING ARRIVALS MS"
        " | check RECORDING PATH@MS...\n",
        argv[0]);
    return 2;
}
