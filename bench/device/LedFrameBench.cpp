// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/FrameThrottle.h"
#include "device/LedFrame.h"

#include <benchmark/benchmark.h>

namespace
{
// Every pad changes on every pass: one message of 328 bytes.
void BM_LedFrameOutputAllPadsChanged (benchmark::State& state)
{
    glow::LedFrame frame;
    juce::MidiBuffer buffer;
    // Reserved before timing starts, with room to spare over the 328-byte message, so that the
    // loop doesn't measure a growing buffer.
    buffer.ensureSize (1024);
    std::uint8_t colour = 0x11;

    for (auto _ : state)
    {
        // Steps through 0x12 to 0x1F, then wraps to 0x11: two passes in a row never share a
        // colour, so no pad can be skipped as unchanged.
        colour = colour == 0x1F ? 0x11 : (std::uint8_t) (colour + 1);

        glow::Grid8x8 picture;
        for (auto& row : picture)
            row.fill (colour);
        frame.setGrid (picture);

        buffer.clear();
        benchmark::DoNotOptimize (frame.generateMidiOutput (buffer, 0));
    }
}
BENCHMARK (BM_LedFrameOutputAllPadsChanged);

// Nothing changed: the pass only compares the grids.
void BM_LedFrameOutputNoChange (benchmark::State& state)
{
    glow::LedFrame frame;
    juce::MidiBuffer buffer;
    buffer.ensureSize (1024);
    // An untimed first pass sends whatever a new frame still owes, which leaves the timed passes
    // nothing to send.
    frame.generateMidiOutput (buffer, 0);

    for (auto _ : state)
    {
        buffer.clear();
        benchmark::DoNotOptimize (frame.generateMidiOutput (buffer, 0));
    }
}
BENCHMARK (BM_LedFrameOutputNoChange);

// The time is a mean over both answers: 60 Hz at 48 kHz is one frame per 800 samples, so about 16
// in 25 calls of 512 samples find one due.
void BM_FrameThrottleShouldUpdate (benchmark::State& state)
{
    glow::FrameThrottle throttle;
    throttle.setRateHz (60.0f);

    for (auto _ : state)
        benchmark::DoNotOptimize (throttle.shouldUpdate (48000.0, 512));
}
BENCHMARK (BM_FrameThrottleShouldUpdate);
} // namespace
