// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace glow
{

// Decides from the audio sample count when the next LED output pass is due, so that the pads are
// refreshed at a steady rate whatever the block size.
//
// Threading: confined to the audio thread; no locks, no atomics, never allocates.
class FrameThrottle
{
public:
    static constexpr float minRateHz = 1.0f;
    static constexpr float maxRateHz = 120.0f;

    FrameThrottle() = default;

    // Clamped to 1..120 Hz; a rate that is not a number gives 1 Hz.
    void setRateHz (float hz) noexcept;

    // Whether an output pass is due after a block of numSamples samples, at the rate.
    bool shouldUpdate (double sampleRate, int numSamples) noexcept;

    float getRateHz() const noexcept { return rateHz; }

private:
    float rateHz = 30.0f;
    double sampleAccumulator = 0.0;
};

} // namespace glow
