#pragma once

#include "alarm/RxClock.h"
#include "platform/desktop/MockClock.h"

// Moves the mock clock on by one clock tick at a time until end, ticking the
// clock strip at each.
inline void tickUntil(MockClock& clock, TRxClock& strip, const QDateTime& end)
{
    while (clock.now() < end) {
        clock.advanceMs(TRxClock::kTickMs);
        strip.tick();
    }
}
