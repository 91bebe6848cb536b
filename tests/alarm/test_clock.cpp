#include "alarm/ClockTicks.h"
#include "alarm/RxClock.h"
#include "platform/desktop/LocalClock.h"
#include "platform/desktop/MockClock.h"
#include "platform/toolkit/Error.h"

#include <QPaintEvent>
#include <QtTest>

namespace {

// Drives the clock through simulated time, one 450 ms tick at a time, and
// records the moments OnAlarm was raised.
struct Run {
    MockClock clock;
    TRxClock rx{nullptr};
    QList<QDateTime> fired;

    explicit Run(const QDateTime& start)
        : clock(start)
    {
        QObject::connect(&rx, &TRxClock::OnAlarm, [this] { fired << clock.now(); });
    }

    void arm(QTime alarm)
    {
        rx.setAlarmHour(quint8(alarm.hour()));
        rx.setAlarmMinute(quint8(alarm.minute()));
        rx.setAlarmSecond(quint8(alarm.second()));
        rx.AlarmEnabled = true;
    }

    void tickUntil(const QDateTime& end) { ::tickUntil(clock, rx, end); }

    void jumpTo(const QDateTime& time)
    {
        clock.set(time);
        rx.tick();
    }
};

class PaintRecorder : public QObject {
public:
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void firesByTheRule_data();
    void firesByTheRule();
    void followsClockJumps();
    void firesDailyWhileLeftOn();
    void rejectsOutOfRangeElements();
    void hintShownOnlyWhenSwitchedOn();
    void faceShowsTwoDigitFields();
    void tickRedrawsOnlyChangedCells();
    void separatorFollowsTimeFormat_data();
    void separatorFollowsTimeFormat();
};

void TestClock::firesByTheRule_data()
{
    QTest::addColumn<QDateTime>("armedAt");
    QTest::addColumn<QTime>("alarm");
    QTest::addColumn<QDateTime>("runUntil");
    QTest::addColumn<QDateTime>("firesAfter"); // invalid: must not fire

    QTest::newRow("ahead fires once in its minute")
        << at(0, 12, 29, 0) << QTime(12, 30, 20) << at(0, 12, 32, 0) << at(0, 12, 30, 20);
    QTest::newRow("passed in the same minute waits for tomorrow")
        << at(0, 12, 30, 40) << QTime(12, 30, 20) << at(0, 12, 32, 0) << QDateTime();
    QTest::newRow("passed fires the next day")
        << at(0, 12, 30, 40) << QTime(12, 30, 20) << at(1, 12, 31, 0) << at(1, 12, 30, 20);
    QTest::newRow("zero countdown does not fire at once")
        << at(0, 8, 15, 7, 200) << QTime(8, 15, 7) << at(0, 8, 17, 0) << QDateTime();
    QTest::newRow("zero countdown fires the next day")
        << at(0, 8, 15, 7, 200) << QTime(8, 15, 7) << at(1, 8, 16, 0) << at(1, 8, 15, 7);
    QTest::newRow("midnight armed in the first minute fires at once")
        << at(0, 0, 0, 30) << QTime(0, 0, 0) << at(0, 0, 2, 0) << at(0, 0, 0, 30);
    QTest::newRow("midnight armed later fires at the next midnight")
        << at(0, 15, 0, 0) << QTime(0, 0, 0) << at(1, 0, 1, 0) << at(1, 0, 0, 0);
    QTest::newRow("one second ahead")
        << at(0, 23, 59, 58) << QTime(23, 59, 59) << at(1, 0, 1, 0) << at(0, 23, 59, 59);
}

void TestClock::firesByTheRule()
{
    QFETCH(QDateTime, armedAt);
    QFETCH(QTime, alarm);
    QFETCH(QDateTime, runUntil);
    QFETCH(QDateTime, firesAfter);

    Run run(armedAt);
    run.arm(alarm);
    run.tickUntil(runUntil);

    if (!firesAfter.isValid()) {
        QCOMPARE(run.fired.size(), 0);
        return;
    }
    QCOMPARE(run.fired.size(), 1);
    // The first tick at or after the alarm second.
    QVERIFY2(run.fired[0] >= firesAfter, qPrintable(run.fired[0].toString()));
    QVERIFY2(run.fired[0] <= firesAfter.addMSecs(TRxClock::kTickMs), qPrintable(run.fired[0].toString()));
}

void TestClock::followsClockJumps()
{
    Run run(at(0, 6, 0, 0));
    run.arm(QTime(6, 30, 0));

    // Forward into the alarm minute, past the alarm second: fires at once.
    run.jumpTo(at(0, 6, 30, 45));
    QCOMPARE(run.fired.size(), 1);
    run.tickUntil(at(0, 6, 31, 0));
    QCOMPARE(run.fired.size(), 1);

    // Back before the alarm time with the alarm still on: fires again.
    run.jumpTo(at(0, 6, 29, 50));
    run.tickUntil(at(0, 6, 30, 5));
    QCOMPARE(run.fired.size(), 2);
    QCOMPARE(run.fired[1].time().second(), 0);

    // Back again, then forward past the alarm minute: skipped until tomorrow.
    run.jumpTo(at(0, 6, 0, 0));
    run.jumpTo(at(0, 7, 0, 0));
    run.tickUntil(at(1, 6, 29, 0));
    QCOMPARE(run.fired.size(), 2);
    run.tickUntil(at(1, 6, 31, 0));
    QCOMPARE(run.fired.size(), 3);

    // Switched off: nothing, also when the time comes round again.
    run.rx.AlarmEnabled = false;
    run.tickUntil(at(2, 6, 31, 0));
    QCOMPARE(run.fired.size(), 3);
}

void TestClock::firesDailyWhileLeftOn()
{
    Run run(at(0, 10, 0, 0));
    run.arm(QTime(9, 0, 0));
    run.tickUntil(at(3, 10, 0, 0));
    QCOMPARE(run.fired.size(), 3);
    for (int day = 0; day < 3; ++day)
        QCOMPARE(run.fired[day].date(), at(day + 1, 0, 0, 0).date());
}

void TestClock::rejectsOutOfRangeElements()
{
    Run run(at(0, 12, 0, 0));
    run.arm(QTime(13, 14, 15));

    QVERIFY_THROWS_EXCEPTION(platform::Error, run.rx.setAlarmMinute(60));
    QVERIFY_THROWS_EXCEPTION(platform::Error, run.rx.setAlarmSecond(200));
    QVERIFY_THROWS_EXCEPTION(platform::Error, run.rx.setAlarmHour(24));
    QCOMPARE(QTime(run.rx.AlarmHour(), run.rx.AlarmMinute(), run.rx.AlarmSecond()), QTime(13, 14, 15));
    try {
        run.rx.setAlarmMinute(60);
    } catch (const platform::Error& error) {
        QVERIFY2(error.text().contains(QStringLiteral("13:60:15")), qPrintable(error.text()));
    }

    // The refused write left the alarm as it was: it still fires at 13:14:15.
    run.tickUntil(at(0, 13, 15, 0));
    QCOMPARE(run.fired.size(), 1);
}

void TestClock::hintShownOnlyWhenSwitchedOn()
{
    TRxClock rx(nullptr);
    rx.setHint(QStringLiteral("Будильник на 7:5:0"));
    QCOMPARE(rx.toolTip(), QString());
    rx.setShowHint(true);
    QCOMPARE(rx.toolTip(), QStringLiteral("Будильник на 7:5:0"));
    rx.setShowHint(false);
    QCOMPARE(rx.toolTip(), QString());
    QCOMPARE(rx.Hint(), QStringLiteral("Будильник на 7:5:0"));
}

void TestClock::faceShowsTwoDigitFields()
{
    MockClock clock(at(0, 7, 5, 9));
    TRxClock rx(nullptr);
    rx.resize(200, 40);
    QImage face(rx.size(), QImage::Format_ARGB32);
    rx.render(&face);
    // Every cell holds ink: eight characters, none blank, and the row is
    // centred in the face.
    for (int i = 0; i < 8; ++i) {
        const QRect cell = rx.cellRect(i);
        bool ink = false;
        for (int x = cell.left(); x <= cell.right() && !ink; ++x)
            for (int y = cell.top(); y <= cell.bottom() && !ink; ++y)
                ink = face.pixelColor(x, y).lightness() < 100;
        QVERIFY2(ink, qPrintable(QStringLiteral("cell %1 is blank").arg(i)));
    }
    const int left = rx.cellRect(0).left();
    const int right = rx.width() - 1 - rx.cellRect(7).right();
    QVERIFY(qAbs(left - right) <= 1);
}

void TestClock::tickRedrawsOnlyChangedCells()
{
    MockClock clock(at(0, 9, 58, 58, 500));
    TRxClock rx(nullptr);
    rx.resize(200, 40);
    rx.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rx));
    PaintRecorder recorder;
    rx.installEventFilter(&recorder);

    auto tickTo = [&](const QDateTime& time) {
        recorder.regions.clear();
        clock.set(time);
        rx.tick();
        QCoreApplication::processEvents();
        return recorder.regions.isEmpty() ? QRegion() : recorder.regions.last();
    };
    const QRegion seconds = QRegion(rx.cellRect(6)) + rx.cellRect(7);
    const QRegion minutes = QRegion(rx.cellRect(3)) + rx.cellRect(4);

    QCOMPARE(tickTo(at(0, 9, 58, 59)), seconds);
    QCOMPARE(tickTo(at(0, 9, 59, 0)), seconds + minutes);
    QCOMPARE(tickTo(at(0, 10, 0, 0)), QRegion(rx.rect()));

    // A tick within the same second draws nothing.
    recorder.regions.clear();
    clock.set(at(0, 10, 0, 0, 450));
    rx.tick();
    QCoreApplication::processEvents();
    QVERIFY(recorder.regions.isEmpty());
}

void TestClock::separatorFollowsTimeFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("separator");
    QTest::newRow("colon") << "HH:mm:ss"
                           << ":";
    QTest::newRow("dot, one-digit hour") << "H.mm.ss"
                                         << ".";
    QTest::newRow("twelve-hour") << "h:mm:ss AP"
                                 << ":";
    QTest::newRow("zone after") << "HH-mm-ss t"
                                << "-";
    QTest::newRow("text before the hour") << "'kl.' HH.mm.ss"
                                          << ".";
    QTest::newRow("space after the hour") << "HH mm ss"
                                          << ":";
    QTest::newRow("quoted text after the hour") << "HH'h'mm"
                                                << ":";
    QTest::newRow("minutes right after") << "HHmmss"
                                         << ":";
    QTest::newRow("hour last") << "mm:ss HH"
                               << ":";
    QTest::newRow("no hour") << "mm:ss"
                             << ":";
    QTest::newRow("empty") << ""
                           << ":";
}

void TestClock::separatorFollowsTimeFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, separator);
    QCOMPARE(platform::timeSeparator(format), separator);
}

QTEST_MAIN(TestClock)
#include "test_clock.moc"
