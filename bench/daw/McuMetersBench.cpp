// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeters.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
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
    glow::McuMeters receiver;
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
void BM_McuMetersProcessMeterMessage (benchmark::State& state)
{
    runStream (state, meterStream(), [] (glow::McuMeters& r, const juce::MidiMessage& m)
               { r.process (m, 1000.0); });
}
BENCHMARK (BM_McuMetersProcessMeterMessage);

// One meter message as the MIDI thread handles it, including the read of the high-resolution clock.
void BM_McuMetersProcessMeterMessageWithClock (benchmark::State& state)
{
    runStream (state, meterStream(), [] (glow::McuMeters& r, const juce::MidiMessage& m)
               { r.process (m, juce::Time::getMillisecondCounterHiRes()); });
}
BENCHMARK (BM_McuMetersProcessMeterMessageWithClock);

// Record-arm notes on and off: no clock read.
void BM_McuMetersProcessArmMessage (benchmark::State& state)
{
    std::vector<juce::MidiMessage> messages;

    for (int note = 0; note < 8; ++note)
    {
        messages.push_back (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127));
        messages.push_back (juce::MidiMessage::noteOff (1, note));
    }

    runStream (state, messages, [] (glow::McuMeters& r, const juce::MidiMessage& m)
               { r.process (m, 1000.0); });
}
BENCHMARK (BM_McuMetersProcessArmMessage);
} // namespace
