#pragma once

#include "alarm/ClockTicks.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "platform/desktop/MockClock.h"
#include "platform/desktop/Seams.h"

// The program's windows at a fixed local time, run from a folder with a
// sound, whose sounds are recorded instead of played.
struct Program {
    MockClock clock;
    RunFolder folder;
    RecordingPlayer player;
    Forms forms;

    explicit Program(const QDateTime& start = at(0, 10, 20, 30))
        : clock(start)
    {
    }
    void tickUntil(const QDateTime& end) { ::tickUntil(clock, *Form1->RxClock1, end); }
};
