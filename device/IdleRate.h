// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace glow
{

// The pace of a job that runs on a clock and slows down while it finds nothing to do: fullHz runs
// a second while it has work, idleHz once it has found none for idleAfterTicks ticks' time. Each
// run tells whether it found work and how many full-rate ticks' time it stands for (several while
// idling), so that the idle pace starts after the same time whatever the pace was. The first run
// that finds work brings the full pace back.
//
// A plain value; one thread (its owner's).
class IdleRate
{
public:
    constexpr IdleRate (int fullRateHz, int idleRateHz, int ticksBeforeIdling) noexcept
        : fullHz (fullRateHz)
        , idleHz (idleRateHz)
        , idleAfterTicks (ticksBeforeIdling)
    {
    }

    // Counts one run that stood for elapsedTicks full-rate ticks; true when it changed the pace.
    bool follow (bool hadWork, int elapsedTicks = 1) noexcept;

    bool isIdling() const noexcept { return idling; }

    // Runs a second at the pace now.
    int getHz() const noexcept { return idling ? idleHz : fullHz; }

    // The full-rate ticks' time between two runs at the pace now: 1, or fullHz / idleHz while idling.
    int getTicksPerRun() const noexcept { return idling ? fullHz / idleHz : 1; }

private:
    int fullHz;
    int idleHz;
    int idleAfterTicks;
    int ticksWithoutWork = 0; // at most idleAfterTicks: an idle pace may last for months
    bool idling = false;
};

} // namespace glow
