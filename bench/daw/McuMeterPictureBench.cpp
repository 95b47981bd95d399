// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeterPicture.h"
#include "daw/McuMeters.h"
#include "device/Orientation.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double tickMs = 1000.0 / 120.0;

// One output tick while connected, with meters rising and falling so that the smoothing runs:
// before each tick one strip in turn receives the top code, which keeps the DAW connected (the
// message is part of the measured time).
void BM_McuMeterPictureConnected (benchmark::State& state)
{
    glow::McuMeters meters;
    glow::McuMeterPicture picture;
    auto now = 1000.0;
    int strip = 0;

    for (auto _ : state)
    {
        meters.process (juce::MidiMessage::channelPressureChange (1, strip * 16 + 13), now);
        strip = (strip + 1) % 8;
        now += tickMs;
        benchmark::DoNotOptimize (picture.paint (meters, now));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_McuMeterPictureConnected);

// One output tick as the scheduler makes it: the clock read, the painting and the turn for the
// device.
void BM_McuMeterPictureWithClockTurned (benchmark::State& state)
{
    glow::McuMeters meters;
    glow::McuMeterPicture picture;
    const auto orientation = static_cast<glow::Orientation> (state.range (0));
    meters.process (juce::MidiMessage::channelPressureChange (1, 0x3C), juce::Time::getMillisecondCounterHiRes()); // connected for 3 s

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (glow::turned (picture.paint (meters, juce::Time::getMillisecondCounterHiRes()), orientation));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_McuMeterPictureWithClockTurned)->DenseRange (0, 3);

// One output tick while the DAW is silent: a dark picture.
void BM_McuMeterPictureSilent (benchmark::State& state)
{
    glow::McuMeters meters;
    glow::McuMeterPicture picture;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (picture.paint (meters, 5000.0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_McuMeterPictureSilent);
} // namespace
