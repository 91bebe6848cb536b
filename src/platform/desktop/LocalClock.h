#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// The one place the program reads the local time. Tests install their own
// clock and move it by hand.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual QDateTime now() const;

    static const LocalClock& current();
    // nullptr restores the system clock.
    static void install(const LocalClock* clock);

    static QTime timeOfDay() { return current().now().time(); }
};

// The user's separator between hours, minutes and seconds.
QString timeSeparator();
// The separator a time format such as "HH:mm:ss" puts after the hours; ":"
// when it has none.
QString timeSeparator(const QString& timeFormat);

} // namespace platform
