#pragma once

// The current local time of day in whole numbers.
struct TimeParts {
    int hour;
    int minute;
    int second;
};

TimeParts CurrentTimeParts();
