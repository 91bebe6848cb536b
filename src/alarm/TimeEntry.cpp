#include "alarm/TimeEntry.h"

#include "platform/desktop/LocalClock.h"

TimeParts CurrentTimeParts()
{
    // Read from the time itself, not from its text in the user's format,
    // which need not be "H:mm:ss".
    const QTime now = platform::LocalClock::timeOfDay();
    return {now.hour(), now.minute(), now.second()};
}

TimeParts afterInterval(TimeParts now, TimeParts interval)
{
    TimeParts t{now.hour + interval.hour, now.minute + interval.minute, now.second + interval.second};
    if (t.second > kLargestSecond) {
        t.second -= kLargestSecond + 1;
        t.minute += 1;
    }
    if (t.minute > kLargestMinute) {
        t.minute -= kLargestMinute + 1;
        t.hour += 1;
    }
    if (t.hour > kLargestHour)
        t.hour -= kLargestHour + 1;
    return t;
}

FieldValue wrapAndCarry(int value, int largest)
{
    if (value > largest)
        return {0, true};
    return {value, false};
}
