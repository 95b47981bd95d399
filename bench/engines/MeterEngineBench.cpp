// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterEngine.h"

#include "engines/ChannelReadout.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int blockSize = 512;

// Meters one block of channel 0 alone.
void meterFirstChannel (glow::MeterEngine& engine, const float* samples, int numSamples)
{
    engine.processBlock (&samples, 1, numSamples);
}

// Every block rises above the level: the fall loop never runs. A one-sample silent block before
// each lowers the level a hair below the block peak again.
void BM_MeterProcessBlockRising (benchmark::State& state)
{
    glow::MeterEngine engine;
    engine.applySettings ({ 48000.0, -23.4f, 12.0f, 0.0f, 300.0f });
    std::vector<float> block (blockSize, 0.5f);
    block[100] = 2.0f;
    const auto silence = 0.0f;

    for (auto _ : state)
    {
        meterFirstChannel (engine, &silence, 1);
        meterFirstChannel (engine, block.data(), blockSize);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_MeterProcessBlockRising);

// Every block lies at or below the level: the per-sample fall runs 512 times. A one-sample
// full-scale block before each lifts the level again.
void BM_MeterProcessBlockFalling (benchmark::State& state)
{
    glow::MeterEngine engine;
    engine.applySettings ({ 48000.0, -23.4f, 12.0f, 0.0f, 300.0f });
    const std::vector<float> block (blockSize, 0.01f);
    const auto fullScale = 1.0f;

    for (auto _ : state)
    {
        meterFirstChannel (engine, &fullScale, 1);
        meterFirstChannel (engine, block.data(), blockSize);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_MeterProcessBlockFalling);

void BM_MeterGetChannelState (benchmark::State& state)
{
    glow::MeterEngine engine;
    const std::vector<float> block (blockSize, 0.3f);
    meterFirstChannel (engine, block.data(), blockSize);

    for (auto _ : state)
        benchmark::DoNotOptimize (glow::ChannelReadout::read (engine, 0, glow::MeterStyle::left));
}
BENCHMARK (BM_MeterGetChannelState);
} // namespace
