// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kBlockSize = 512;

// Every block rises above the level: the fall loop never runs.
void BM_MeterProcessBlockRising (benchmark::State& state)
{
    glow::MeterEngine engine;
    engine.setSampleRate (48000.0);
    std::vector<float> block (kBlockSize, 0.5f);
    block[100] = 2.0f;

    for (auto _ : state)
    {
        engine.channels[0].smoothed = 0.0f; // stays below the block peak
        engine.processBlock (0, block.data(), kBlockSize);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * kBlockSize);
}
BENCHMARK (BM_MeterProcessBlockRising);

// Every block lies below the level: the per-sample fall runs 512 times.
void BM_MeterProcessBlockFalling (benchmark::State& state)
{
    glow::MeterEngine engine;
    engine.setSampleRate (48000.0);
    const std::vector<float> block (kBlockSize, 0.01f);

    for (auto _ : state)
    {
        engine.channels[0].smoothed = 1.0f;
        engine.processBlock (0, block.data(), kBlockSize);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * kBlockSize);
}
BENCHMARK (BM_MeterProcessBlockFalling);

void BM_MeterGetChannelState (benchmark::State& state)
{
    glow::MeterEngine engine;
    const std::vector<float> block (kBlockSize, 0.3f);
    engine.processBlock (0, block.data(), kBlockSize);

    for (auto _ : state)
        benchmark::DoNotOptimize (engine.getChannelState (0));
}
BENCHMARK (BM_MeterGetChannelState);
} // namespace
