// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Feeding one channel of a meter engine, the others left as they are.

#include "engines/MeterEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace glow::test
{
// Meters one block of one channel (0..maxChannels - 1).
inline void meterChannel (MeterEngine& engine, int channel, const float* samples, int numSamples)
{
    std::array<const float*, MeterEngine::maxChannels> blocks {};
    blocks.at ((size_t) channel) = samples;
    engine.processBlock (blocks.data(), channel + 1, numSamples);
}

// Meters a block of numSamples samples of one value on one channel.
inline void feed (MeterEngine& engine, int channel, float value, int numSamples)
{
    const std::vector<float> block ((size_t) numSamples, value);
    meterChannel (engine, channel, block.data(), numSamples);
}

// Meters `seconds` of one value on channel 0 in blocks of blockSize (the last block may be shorter).
inline void feedSeconds (MeterEngine& engine, float value, double seconds, int blockSize)
{
    for (auto remaining = (int) std::lround (seconds * engine.getSampleRate()); remaining > 0; remaining -= blockSize)
        feed (engine, 0, value, std::min (remaining, blockSize));
}
} // namespace glow::test
