#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// A repeating timer that restarts its countdown only when Enabled or Interval
// really changes. Expiries come on the owning thread's event loop, at most
// one waiting at a time, and never nested inside a handler of this timer.
class RepeatTimer : public QObject {
    Q_OBJECT
public:
    explicit RepeatTimer(QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    int Interval() const { return interval_; }
    void setInterval(int ms);

signals:
    // Every Interval ms while Enabled and Interval is not zero (nor negative).
    void OnTimer();

private:
    void restart();

    QTimer* timer_;
    bool enabled_ = false;
    int interval_ = 1000;
};

} // namespace platform
