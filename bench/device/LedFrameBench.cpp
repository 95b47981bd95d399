// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LaunchpadDriver.h"

#include <benchmark/benchmark.h>

namespace
{
// Every pad changes on every pass: one message of 328 bytes.
void BM_DriverOutputAllPadsChanged (benchmark::State& state)
{
    glow::LaunchpadDriver driver;
    juce::MidiBuffer buffer;
    buffer.ensureSize (1024);
    std::uint8_t colour = 0x11;

    for (auto _ : state)
    {
        colour = colour == 0x1F ? 0x11 : (std::uint8_t) (colour + 1);

        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                driver.setCell (row, col, colour);

        buffer.clear();
        benchmark::DoNotOptimize (driver.generateMidiOutput (buffer, 0));
    }
}
BENCHMARK (BM_DriverOutputAllPadsChanged);

// Nothing changed: the pass only compares the grids.
void BM_DriverOutputNoChange (benchmark::State& state)
{
    glow::LaunchpadDriver driver;
    juce::MidiBuffer buffer;
    buffer.ensureSize (1024);
    driver.generateMidiOutput (buffer, 0);

    for (auto _ : state)
    {
        buffer.clear();
        benchmark::DoNotOptimize (driver.generateMidiOutput (buffer, 0));
    }
}
BENCHMARK (BM_DriverOutputNoChange);

void BM_DriverShouldUpdate (benchmark::State& state)
{
    glow::LaunchpadDriver driver;
    driver.setUpdateRateHz (60.0f);

    for (auto _ : state)
        benchmark::DoNotOptimize (driver.shouldUpdate (48000.0, 512));
}
BENCHMARK (BM_DriverShouldUpdate);
} // namespace
