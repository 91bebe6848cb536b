#pragma once

#include "platform/desktop/LocalClock.h"

// A local clock that only moves when a test moves it. Installed for its
// lifetime.
class MockClock : public platform::LocalClock {
public:
    explicit MockClock(QDateTime start)
        : now_(std::move(start))
    {
        install(this);
    }
    ~MockClock() override { install(nullptr); }

    QDateTime now() const override { return now_; }
    void set(const QDateTime& time) { now_ = time; }
    void advanceMs(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_;
};

inline QDateTime at(int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 1).addDays(day), QTime(hour, minute, second, ms));
}
