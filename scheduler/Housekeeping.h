// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/DawPort.h"
#include "device/TickRate.h"
#include "scheduler/OutputPump.h"

#include <juce_core/juce_core.h>

namespace glow
{

// What runs once a statistics window rather than every tick: the traffic line of the window that
// ended, and once a minute or so the log trimmed to its last trimmedLogBytes, so that a session of
// days keeps it small. The window is counted in ticks, so a test's manual ticks move it as the
// timer's do.
//
// Message thread only. The DAW port and the pump outlive it.
class Housekeeping
{
public:
    static constexpr int statisticsTicks = TickRate::statisticsTicks;
    static constexpr int trimWindows = 60;
    static constexpr juce::int64 trimmedLogBytes = 524288;

    Housekeeping (DawPort& dawPort, OutputPump& pump);

    // Once a tick, with the number of ticks' time it stands for (more than one while the scheduler
    // idles). True on the tick that ends a statistics window, after its line was written and the
    // log trimmed when due.
    bool tick (int elapsedTicks = 1);

private:
    void writeStatistics();
    void trimLogWhenDue();

    DawPort& dawPort;
    OutputPump& pump;
    int ticksInWindow = 0;
    int windowsSinceTrim = 0;

    JUCE_DECLARE_NON_COPYABLE (Housekeeping)
};

} // namespace glow
