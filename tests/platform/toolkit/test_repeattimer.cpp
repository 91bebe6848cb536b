#include "platform/desktop/Seams.h"
#include "platform/toolkit/RepeatTimer.h"

#include <QElapsedTimer>
#include <QtTest>

using platform::RepeatTimer;

namespace {

QTimer* countdown(RepeatTimer& timer)
{
    return timer.findChild<QTimer*>();
}

// Spins (without running events) until the countdown has run down by `ms`, so
// that a restart shows in remainingTime().
void runDown(RepeatTimer& timer, int ms)
{
    const int start = countdown(timer)->remainingTime();
    QElapsedTimer clock;
    clock.start();
    while (countdown(timer)->remainingTime() > start - ms && clock.elapsed() < 5000) {}
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {}
}

} // namespace

class TestRepeatTimer : public QObject {
    Q_OBJECT

private slots:
    void timerStartsOffWithOneSecond();
    void writes_data();
    void writes();
    void zeroIntervalNeverFires();
    void expiresWhileEnabled();
    void expiriesDoNotPileUp();
    void expiryNeverNestsInItsOwnHandler();
};

void TestRepeatTimer::timerStartsOffWithOneSecond()
{
    RepeatTimer timer;
    QCOMPARE(timer.Enabled(), false);
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(!countdown(timer)->isActive());
    QCOMPARE(countdown(timer)->timerType(), Qt::PreciseTimer);
}

// Starting from a running 60 s countdown that has run down a little: `write`
// names what is written, `restarted` whether the countdown starts afresh.
void TestRepeatTimer::writes_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<int>("interval");
    QTest::newRow("Enabled on again") << "on" << true << false << 60000;
    QTest::newRow("the same Interval") << "60000" << true << false << 60000;
    QTest::newRow("another Interval") << "90000" << true << true << 90000;
    QTest::newRow("off and on") << "off,on" << true << true << 60000;
    QTest::newRow("Interval away and back") << "30000,60000" << true << true << 60000;
    QTest::newRow("off") << "off" << false << false << 60000;
    QTest::newRow("off, then another Interval") << "off,90000" << false << false << 90000;
    QTest::newRow("Interval 0") << "0" << false << false << 0;
}

void TestRepeatTimer::writes()
{
    QFETCH(QString, write);
    QFETCH(bool, running);
    QFETCH(bool, restarted);
    QFETCH(int, interval);

    RepeatTimer timer;
    timer.setInterval(60000);
    timer.setEnabled(true);
    runDown(timer, 50);
    const int before = countdown(timer)->remainingTime();
    QVERIFY(before <= 59950);

    for (const QString& value : write.split(u',')) {
        if (value == QLatin1String("on") || value == QLatin1String("off"))
            timer.setEnabled(value == QLatin1String("on"));
        else
            timer.setInterval(value.toInt());
    }
    QCOMPARE(timer.Interval(), interval);
    QCOMPARE(countdown(timer)->isActive(), running);
    if (!running)
        return;
    const int after = countdown(timer)->remainingTime();
    if (restarted)
        QVERIFY2(after >= interval - 10, qPrintable(QString::number(after)));
    else
        QVERIFY2(after <= before, qPrintable(QString::number(after)));
}

void TestRepeatTimer::zeroIntervalNeverFires()
{
    RepeatTimer timer;
    int expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] { ++expiries; });
    timer.setInterval(0);
    timer.setEnabled(true);
    runEventsFor(10, 2);
    QCOMPARE(expiries, 0);

    timer.setInterval(2);
    QTRY_VERIFY_WITH_TIMEOUT(expiries > 0, 5000);
}

void TestRepeatTimer::expiresWhileEnabled()
{
    RepeatTimer timer;
    int expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] { ++expiries; });
    timer.setInterval(2);
    runEventsFor(5);
    QCOMPARE(expiries, 0);

    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(expiries >= 3, 5000);
    timer.setEnabled(false);
    const int stoppedAt = expiries;
    runEventsFor(5);
    QCOMPARE(expiries, stoppedAt);
}

void TestRepeatTimer::expiriesDoNotPileUp()
{
    RepeatTimer timer;
    int expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] { ++expiries; });
    timer.setInterval(40);
    timer.setEnabled(true);
    // The thread is busy for ten intervals; then only one expiry is due.
    spin(400);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(expiries, 1);
}

void TestRepeatTimer::expiryNeverNestsInItsOwnHandler()
{
    // A handler that runs events for a while, as an error box does.
    RepeatTimer timer;
    int depth = 0, deepest = 0, expiries = 0;
    connect(&timer, &RepeatTimer::OnTimer, [&] {
        ++expiries;
        deepest = qMax(deepest, ++depth);
        if (expiries == 1)
            runEventsFor(10, 2);
        --depth;
    });
    timer.setInterval(2);
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(expiries >= 2, 5000);
    QCOMPARE(deepest, 1);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestRepeatTimer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_repeattimer.moc"
