/*
 * Checks the sum of a time and an interval, the wrapping of a single field, and the reading of the
 * current time as parts. The first two checks are table-driven: a slot ending in _data fills the
 * rows, and its namesake fetches them one row at a time, so column names and types must agree
 * between the two.
 */
#include "alarm/TimeEntry.h"
#include "platform/desktop/MockClock.h"

#include <QtTest>

// Lets QVariant carry the type, which the test table's columns and QFETCH rely on.
Q_DECLARE_METATYPE(TimeParts)

namespace {
// Comparing as text makes a failure print both times; fields are not zero-padded, so five past
// seven gives 7:5:0.
QString text(TimeParts t)
{
    return QStringLiteral("%1:%2:%3").arg(t.hour).arg(t.minute).arg(t.second);
}
} // namespace

// The time-entry rules on plain values, without a window.
class TestTimeEntry : public QObject {
    Q_OBJECT
private slots:
    void afterInterval_data()
    {
        QTest::addColumn<TimeParts>("now");
        QTest::addColumn<TimeParts>("interval");
        QTest::addColumn<TimeParts>("expected");
        QTest::newRow("no interval") << TimeParts{10, 20, 30} << TimeParts{0, 0, 0} << TimeParts{10, 20, 30};
        QTest::newRow("plain sum") << TimeParts{10, 20, 30} << TimeParts{1, 2, 3} << TimeParts{11, 22, 33};
        QTest::newRow("seconds keep the rest past a minute")
            << TimeParts{10, 20, 30} << TimeParts{0, 0, 45} << TimeParts{10, 21, 15};
        QTest::newRow("seconds to exactly a minute")
            << TimeParts{10, 20, 30} << TimeParts{0, 0, 30} << TimeParts{10, 21, 0};
        QTest::newRow("second carry rolls the minute over")
            << TimeParts{10, 59, 59} << TimeParts{0, 0, 1} << TimeParts{11, 0, 0};
        // Seconds 59+59=118 keep 58 and carry 1; minutes 59+59+1=119 keep 59 and carry 1; hours
        // become 11.
        QTest::newRow("both carries at their largest")
            << TimeParts{10, 59, 59} << TimeParts{0, 59, 59} << TimeParts{11, 59, 58};
        QTest::newRow("past midnight") << TimeParts{23, 30, 0} << TimeParts{1, 0, 0} << TimeParts{0, 30, 0};
        QTest::newRow("carry into midnight")
            << TimeParts{23, 59, 59} << TimeParts{0, 0, 1} << TimeParts{0, 0, 0};
        // Hours reach 23+23+1=47, and 47-24=23: one second short of a full day lands one second
        // before now.
        QTest::newRow("the longest interval")
            << TimeParts{23, 59, 59} << TimeParts{23, 59, 59} << TimeParts{23, 59, 58};
    }
    void afterInterval()
    {
        QFETCH(TimeParts, now);
        QFETCH(TimeParts, interval);
        QFETCH(TimeParts, expected);
        // The leading :: is needed because the slot of the same name hides the free function.
        QCOMPARE(text(::afterInterval(now, interval)), text(expected));
    }

    void wrapAndCarry_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("carry");
        QTest::newRow("zero") << 0 << kLargestMinute << 0 << false;
        QTest::newRow("largest minute stays") << 59 << kLargestMinute << 59 << false;
        QTest::newRow("one past the largest minute") << 60 << kLargestMinute << 0 << true;
        QTest::newRow("largest hour stays") << 23 << kLargestHour << 23 << false;
        QTest::newRow("one past the largest hour") << 24 << kLargestHour << 0 << true;
        // The excess is dropped, not kept as a remainder: 99 gives 0, not 39.
        QTest::newRow("far past still carries one") << 99 << kLargestSecond << 0 << true;
        QTest::newRow("no borrow below zero") << -1 << kLargestSecond << -1 << false;
    }
    void wrapAndCarry()
    {
        QFETCH(int, value);
        QFETCH(int, largest);
        QFETCH(int, kept);
        QFETCH(bool, carry);
        const FieldValue result = ::wrapAndCarry(value, largest);
        QCOMPARE(result.value, kept);
        QCOMPARE(result.carry, carry);
    }

    // Read from the local clock's time itself.
    void currentTimeParts()
    {
        // The 999 ms must be cut off, not rounded up to second 10.
        MockClock clock(at(0, 7, 5, 9, 999));
        QCOMPARE(text(CurrentTimeParts()), QStringLiteral("7:5:9"));
        clock.set(at(1, 0, 0, 0));
        QCOMPARE(text(CurrentTimeParts()), QStringLiteral("0:0:0"));
    }
};

QTEST_GUILESS_MAIN(TestTimeEntry)
#include "test_timeentry.moc"
