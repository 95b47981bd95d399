// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace glow
{

// The pace of the output tick, through which everything sent to the Launchpad leaves: tickHz
// ticks a second while there is work, idleTickHz after idleAfterTicks ticks' time without any.
// Whatever else runs in step with the ticks counts time in them: a statistics window is
// statisticsTicks ticks.
struct TickRate
{
    static constexpr int tickHz = 120;
    static constexpr int idleTickHz = 20;
    static constexpr int idleAfterTicks = tickHz;
    static constexpr int statisticsTicks = 120;
};

} // namespace glow
