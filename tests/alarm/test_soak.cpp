#include "alarm/RxClock.h"
#include "platform/desktop/MockClock.h"
#include "platform/desktop/Seams.h"

#include <QtTest>
#include <deque>
#include <random>

// Weeks of clock ticks in simulated time, with the alarm armed, disarmed and
// the system clock moved at random, checked tick by tick against a small
// model of the alarm rule. ZVONIBOR_SOAK_SEED replays a run;
// ZVONIBOR_SOAK_DAYS makes it longer or shorter.

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000LL;

// The alarm rule in whole milliseconds of the day, kept apart from the clock's
// own code. The alarm goes off at the first tick inside its window (the alarm
// second to the end of its minute) while switched on, provided the last
// setting, or the last tick that did not act on the window, saw the time of
// day still before the alarm. A midnight alarm counts as always ahead.
class AlarmModel {
public:
    bool enabled = false;

    void setAlarm(int secondOfDay, qint64 nowMs)
    {
        alarm_ = secondOfDay;
        ready_ = before(nowMs);
    }
    int alarm() const { return alarm_; }

    // Whether this tick raises the alarm.
    bool tick(qint64 nowMs)
    {
        if (enabled && inWindow(nowMs)) {
            const bool fires = ready_;
            ready_ = false;
            return fires;
        }
        ready_ = before(nowMs);
        return false;
    }

private:
    bool inWindow(qint64 nowMs) const
    {
        const qint64 second = nowMs / 1000;
        return second >= alarm_ && second / 60 == alarm_ / 60;
    }
    bool before(qint64 nowMs) const { return alarm_ == 0 || nowMs < alarm_ * 1000LL; }

    int alarm_ = 0;
    bool ready_ = true;
};

qint64 msOfDay(const QDateTime& time)
{
    return time.time().msecsSinceStartOfDay();
}

QString hms(int secondOfDay)
{
    return QTime(0, 0).addSecs(secondOfDay).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void alarmRuleHoldsForWeeks();
};

void TestSoak::alarmRuleHoldsForWeeks()
{
    const quint64 seed = seedFromEnvironment("ZVONIBOR_SOAK_SEED");
    bool daysOk = false;
    int days = qEnvironmentVariableIntValue("ZVONIBOR_SOAK_DAYS", &daysOk);
    if (!daysOk || days <= 0)
        days = 56;
    qInfo("soak seed %llu (replay with ZVONIBOR_SOAK_SEED=%llu), %d days", seed, seed, days);
    std::mt19937_64 random(seed);
    auto uniform
        = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    auto chance = [&](int percent) { return uniform(1, 100) <= percent; };

    // UTC, so that no change of daylight saving time moves the time of day
    // behind the model's back.
    MockClock clock(QDateTime(QDate(2026, 12, 1), QTime(0, 0).addSecs(int(uniform(0, 86399))), Qt::UTC));
    TRxClock rx(nullptr);
    AlarmModel model;

    // Like the program's firing, some armings switch the alarm off when it
    // goes off; the others leave it on to go off again the next day.
    bool offWhenFired = true;
    int raised = 0;
    bool raisedWhileOff = false;
    QObject::connect(&rx, &TRxClock::OnAlarm, [&](TRxClock* sender) {
        ++raised;
        raisedWhileOff |= !sender->AlarmEnabled || sender != &rx;
        if (offWhenFired)
            rx.AlarmEnabled = false;
    });

    std::deque<QString> recent; // the last events, for the failure message
    auto note = [&](const QString& what) {
        recent.push_back(clock.now().toString(QStringLiteral("MM-dd HH:mm:ss.zzz ")) + what);
        if (recent.size() > 12)
            recent.pop_front();
    };
    auto arm = [&](int secondOfDay, const char* kind) {
        const QTime target = QTime(0, 0).addSecs(secondOfDay);
        rx.setAlarmHour(quint8(target.hour()));
        rx.setAlarmMinute(quint8(target.minute()));
        rx.setAlarmSecond(quint8(target.second()));
        rx.AlarmEnabled = true;
        model.setAlarm(secondOfDay, msOfDay(clock.now()));
        model.enabled = true;
        offWhenFired = chance(70);
        note(QStringLiteral("%1 %2%3").arg(
            QLatin1String(kind), hms(secondOfDay), offWhenFired ? QString() : QStringLiteral(" (left on)")));
    };

    // Times of day worth aiming at: around midnight, around now, anywhere.
    auto someTimeOfDay = [&] {
        const int now = int(msOfDay(clock.now()) / 1000);
        switch (uniform(0, 4)) {
        case 0: return 0;
        case 1: return int((86400 + uniform(-90, 90)) % 86400);
        case 2: // within the current minute, mostly just passed
            return int((now + 86400 + uniform(-60, 3)) % 86400);
        default: return int(uniform(0, 86399));
        }
    };
    // An interval from the current whole second, as interval mode counts it.
    auto someIntervalTarget = [&] {
        const int now = int(msOfDay(clock.now()) / 1000);
        const qint64 ahead = chance(15) ? 0 : chance(50) ? uniform(1, 600) : uniform(1, 3 * 3600);
        return int((now + ahead) % 86400);
    };
    auto jump = [&] {
        qint64 by = 0;
        switch (uniform(0, 5)) {
        case 0: by = uniform(1, 59) * 1000 + uniform(0, 999); break;
        case 1: by = uniform(1, 5) * 3600 * 1000; break;
        case 2: by = kDayMs; break;
        case 3: // the interface thread blocked for a while
            clock.advanceMs(uniform(1000, 90 * 1000));
            note(QStringLiteral("stall"));
            return;
        default: { // near the alarm, into its window or just before it
            const qint64 target = model.alarm() * 1000LL + uniform(-5000, 65 * 1000);
            by = target - msOfDay(clock.now());
            clock.advanceMs(by);
            note(QStringLiteral("jump to near the alarm"));
            return;
        }
        }
        if (chance(50))
            by = -by;
        clock.advanceMs(by);
        note(QStringLiteral("jump by %1 ms").arg(by));
    };

    const qint64 runMs = days * kDayMs;
    qint64 ranMs = 0;
    qint64 untilEvent = 0;
    qint64 switchOnAt = -1; // a pause in progress: off for a short while
    qint64 ticks = 0;
    int expected = 0;
    while (ranMs < runMs) {
        if (switchOnAt >= 0 && ranMs >= switchOnAt) {
            switchOnAt = -1;
            rx.AlarmEnabled = model.enabled = true;
            note(QStringLiteral("on again after a pause"));
        }
        if (untilEvent <= 0) {
            // Mostly minutes apart, sometimes hours, so that alarms are reached.
            untilEvent = chance(70) ? uniform(0, 5 * 60 * 1000) : uniform(0, 3 * 3600 * 1000);
            const int kind = int(uniform(0, 99));
            if (kind < 20) {
                arm(someTimeOfDay(), "time of day");
            } else if (kind < 45) {
                arm(someIntervalTarget(), "interval");
            } else if (kind < 55) {
                rx.AlarmEnabled = model.enabled = false;
                note(QStringLiteral("disarm"));
            } else if (kind < 60) {
                // Switched on again without a new time: the ticks while off
                // decided whether it may go off.
                rx.AlarmEnabled = model.enabled = true;
                note(QStringLiteral("switched on again"));
            } else if (kind < 65) {
                // Off from just before the alarm until into its window.
                clock.advanceMs(model.alarm() * 1000LL - uniform(0, 10 * 1000) - msOfDay(clock.now()));
                rx.AlarmEnabled = model.enabled = false;
                switchOnAt = ranMs + uniform(0, 60 * 1000);
                note(QStringLiteral("off for a while, just before the alarm"));
            } else if (kind < 70) {
                // Armed on the very millisecond of the alarm: not ahead.
                clock.advanceMs(-clock.now().time().msec());
                arm(int(msOfDay(clock.now()) / 1000), "zero countdown on the whole second");
            } else {
                jump();
            }
        }

        const qint64 step = TRxClock::kTickMs + uniform(0, 60);
        clock.advanceMs(step);
        ranMs += step;
        untilEvent -= step;
        ++ticks;

        const qint64 now = msOfDay(clock.now());
        const bool wasOn = model.enabled;
        const bool due = model.tick(now);
        const int before = raised;
        rx.tick();
        if (due) {
            ++expected;
            if (offWhenFired)
                model.enabled = false;
        }
        if (raised - before != int(due) || raisedWhileOff) {
            QString log;
            for (const QString& line : recent)
                log += QStringLiteral("\n  ") + line;
            QFAIL(qPrintable(QStringLiteral("seed %1, tick at %2: alarm %3, %4, raised %5 time(s), "
                                            "expected %6; recent events:%7")
                                 .arg(seed)
                                 .arg(clock.now().toString(QStringLiteral("MM-dd HH:mm:ss.zzz")),
                                     hms(model.alarm()), wasOn ? QStringLiteral("on") : QStringLiteral("off"))
                                 .arg(raised - before)
                                 .arg(int(due))
                                 .arg(log)));
        }
    }
    qInfo("%lld ticks, %d alarms raised", ticks, raised);
    // A run whose events never let the alarm go off would prove little.
    QVERIFY2(expected >= days * 2, qPrintable(QString::number(expected)));
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
