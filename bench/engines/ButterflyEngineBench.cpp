// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ButterflyEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A full picture: two live readouts, three lit history ages per side, processor settings.
void BM_ButterflyBuildGrid (benchmark::State& state)
{
    glow::MeterEngine meter;
    glow::ButterflyEngine butterfly;
    butterfly.setShiftIntervalMs (100.0f);
    butterfly.setFadeTimeMs (400.0f);
    butterfly.setTailFalloff (2.5f);

    const std::vector<float> block (512, 0.7f);
    const float* const channels[] = { block.data(), block.data() };
    meter.processBlock (channels, 2, 512);

    for (int i = 0; i < 3; ++i)
        butterfly.shiftHistory (meter);

    for (auto _ : state)
        benchmark::DoNotOptimize (butterfly.buildGrid (meter, glow::Orientation::leftToRight, false));
}
BENCHMARK (BM_ButterflyBuildGrid);

// One 512-sample block's timing step; a shift (two readouts) follows about every tenth block.
void BM_ButterflyProcessBlock (benchmark::State& state)
{
    glow::MeterEngine meter;
    glow::ButterflyEngine butterfly;
    butterfly.setShiftIntervalMs (100.0f);

    for (auto _ : state)
    {
        butterfly.processBlock (meter, 48000.0, 512);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_ButterflyProcessBlock);
} // namespace
