#include "platform/toolkit/RepeatTimer.h"

namespace platform {

RepeatTimer::RepeatTimer(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    // Precise, so that rings keep their cadence instead of drifting by up to 5 %.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &RepeatTimer::OnTimer);
}

void RepeatTimer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    restart();
}

void RepeatTimer::setInterval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    restart();
}

void RepeatTimer::restart()
{
    timer_->stop();
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
}

} // namespace platform
