// Drives the program's real sound player and checks what a sound server
// recorded from it.
//
//   sound_probe serve
//       Reads "play PATH" lines from standard input and passes each PATH to the
//       real player at once; prints "played MS PATH call_ms=N" for each, MS
//       being the time since start and N how long the call took. Ends at
//       "quit" or at the end of the input.
//
//   sound_probe check RECORDING PATH@MS...
//       RECORDING is raw signed 16-bit mono 44100 Hz audio. Each PATH@MS is one
//       play request, in order, MS being its time as printed by serve. Finds
//       where each sound starts in the recording, checks that it is that sound
//       from its beginning, heard alone, up to the next request's sound or to
//       its own end, and that silence follows the last one. Exit 0 when all
//       holds.

#include "platform/Sound.h"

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

#include <unistd.h>

namespace {

constexpr int kRate = 44100;

int serve(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(RUN_DIR));
    QElapsedTimer clock;
    clock.start();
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
            if (line == QLatin1String("quit")) {
                app.quit();
            } else if (line.startsWith(QLatin1String("play "))) {
                const QString path = line.mid(5);
                const qint64 at = clock.elapsed();
                platform::soundPlayer().playAsync(path);
                out << "played " << at << ' ' << path << " call_ms=" << clock.elapsed() - at << Qt::endl;
            }
        }
    });
    return app.exec();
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
            // Near the first sound at all, so the search stays short.
            lo = audibleStart(*rec);
            lo = lo > ms(100) ? lo - ms(100) : 0;
            hi = lo + ms(400);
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
    std::fprintf(stderr, "usage: %s serve | check RECORDING PATH@MS...\n", argv[0]);
    return 2;
}
