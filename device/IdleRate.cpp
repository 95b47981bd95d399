// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/IdleRate.h"

#include <algorithm>

namespace glow
{

bool IdleRate::follow (bool hadWork, int elapsedTicks) noexcept
{
    // With idleAfterTicks 10 and 8 ticks counted, a workless run of 4 gives min (12, 10) = 10:
    // idling starts.
    ticksWithoutWork = hadWork ? 0 : std::min (ticksWithoutWork + elapsedTicks, idleAfterTicks);
    const auto idle = ticksWithoutWork >= idleAfterTicks;

    if (idle == idling)
        return false;

    idling = idle;
    return true;
}

} // namespace glow
