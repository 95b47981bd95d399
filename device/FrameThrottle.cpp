// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/FrameThrottle.h"

#include <algorithm>

namespace glow
{

void FrameThrottle::setRateHz (float hz) noexcept
{
    // In this order std::min passes NaN through and std::max turns it into the lower bound.
    rateHz = std::max (minRateHz, std::min (hz, maxRateHz));
}

bool FrameThrottle::shouldUpdate (double sampleRate, int numSamples) noexcept
{
    const auto samplesPerUpdate = sampleRate / (double) rateHz;
    sampleAccumulator += numSamples;

    if (sampleAccumulator >= samplesPerUpdate)
    {
        sampleAccumulator -= samplesPerUpdate;
        return true;
    }

    return false;
}

} // namespace glow
