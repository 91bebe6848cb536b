#pragma once

// A time of day, or an interval, in whole hours, minutes and seconds.
struct TimeParts {
    int hour;
    int minute;
    int second;
};

// The largest values of the time fields; one more wraps to 0.
constexpr int kLargestHour = 23;
constexpr int kLargestMinute = 59;
constexpr int kLargestSecond = 59;

// The current local time of day.
TimeParts CurrentTimeParts();

// The time of day an interval after now, wrapping past midnight; each field
// of both must lie within its range.
TimeParts afterInterval(TimeParts now, TimeParts interval);

// A time field's value after a change: past its largest value it wraps to 0
// and carries one into the next field. No borrow below 0.
struct FieldValue {
    int value;
    bool carry;
};
FieldValue wrapAndCarry(int value, int largest);
