// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/MCUReceiver.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double kTickMs = 1000.0 / 120.0;

// A DAW's meter stream: every strip in turn, at levels that change from message to message.
std::vector<juce::MidiMessage> meterStream()
{
    std::vector<juce::MidiMessage> messages;

    for (int i = 0; i < 64; ++i)
        messages.push_back (juce::MidiMessage::channelPressureChange (1, (i % 8) * 16 + (i * 5) % 14));

    return messages;
}

template <typename Decode>
void runStream (benchmark::State& state, const std::vector<juce::MidiMessage>& messages, Decode decode)
{
    glow::MCUReceiver receiver;
    size_t next = 0;

    for (auto _ : state)
    {
        decode (receiver, messages[next]);
        next = (next + 1) % messages.size();
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}

// One meter message with the time passed in: the decoding alone.
void BM_MCUProcessMeterMessage (benchmark::State& state)
{
    runStream (state, meterStream(), [] (glow::MCUReceiver& r, const juce::MidiMessage& m)
               { r.processIncomingMidi (m, 1000.0); });
}
BENCHMARK (BM_MCUProcessMeterMessage);

// One meter message as the MIDI thread handles it, including the read of the high-resolution clock.
void BM_MCUProcessMeterMessageWithClock (benchmark::State& state)
{
    runStream (state, meterStream(), [] (glow::MCUReceiver& r, const juce::MidiMessage& m)
               { r.processIncomingMidi (m); });
}
BENCHMARK (BM_MCUProcessMeterMessageWithClock);

// Record-arm notes on and off: no clock read.
void BM_MCUProcessArmMessage (benchmark::State& state)
{
    std::vector<juce::MidiMessage> messages;

    for (int note = 0; note < 8; ++note)
    {
        messages.push_back (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127));
        messages.push_back (juce::MidiMessage::noteOff (1, note));
    }

    runStream (state, messages, [] (glow::MCUReceiver& r, const juce::MidiMessage& m)
               { r.processIncomingMidi (m); });
}
BENCHMARK (BM_MCUProcessArmMessage);

// One output tick while connected, with meters rising and falling so that the smoothing runs:
// before each tick one strip in turn receives the top code, which keeps the DAW connected (the
// message is part of the measured time).
void BM_MCUUpdateGridConnected (benchmark::State& state)
{
    glow::MCUReceiver receiver;
    glow::LaunchpadDriver driver;
    const auto orientation = static_cast<glow::Orientation> (state.range (0));
    auto now = 1000.0;
    int strip = 0;

    for (auto _ : state)
    {
        receiver.processIncomingMidi (juce::MidiMessage::channelPressureChange (1, strip * 16 + 13), now);
        strip = (strip + 1) % 8;
        now += kTickMs;
        benchmark::DoNotOptimize (receiver.updateGrid (driver, orientation, now));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MCUUpdateGridConnected)->DenseRange (0, 3);

// One output tick as the scheduler makes it: the clock read, then the painting.
void BM_MCUUpdateGridWithClock (benchmark::State& state)
{
    glow::MCUReceiver receiver;
    glow::LaunchpadDriver driver;
    receiver.processIncomingMidi (juce::MidiMessage::channelPressureChange (1, 0x3C)); // connected for 3 s

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (receiver.updateGrid (driver, glow::Orientation::BottomToTop));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MCUUpdateGridWithClock);

// One output tick while the DAW is silent: the frame buffer is blanked.
void BM_MCUUpdateGridDisconnected (benchmark::State& state)
{
    glow::MCUReceiver receiver;
    glow::LaunchpadDriver driver;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (receiver.updateGrid (driver, glow::Orientation::BottomToTop, 5000.0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MCUUpdateGridDisconnected);

void BM_MCUBuildPreviewGrid (benchmark::State& state)
{
    glow::MCUReceiver receiver;
    glow::LaunchpadDriver driver;
    const int codes[] = { 1, 3, 5, 7, 8, 10, 12, 13 };

    for (int strip = 0; strip < 8; ++strip)
        receiver.processIncomingMidi (juce::MidiMessage::channelPressureChange (1, strip * 16 + codes[strip]), 1000.0);

    receiver.updateGrid (driver, glow::Orientation::BottomToTop, 1000.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (receiver.buildPreviewGrid());
}
BENCHMARK (BM_MCUBuildPreviewGrid);
} // namespace
