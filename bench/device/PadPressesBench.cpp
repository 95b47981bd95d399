// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PadPresses.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// What a user mashing the grid sends: presses and releases of every pad, the clear-all button,
// and the side buttons, which count for nothing.
std::vector<juce::MidiMessage> pressStream()
{
    std::vector<juce::MidiMessage> messages;

    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            const auto pad = glow::XYLayout::note (row, column);
            messages.push_back (juce::MidiMessage::noteOn (1, pad, (std::uint8_t) 127));
            messages.push_back (juce::MidiMessage::noteOn (1, pad, (std::uint8_t) 0));
        }
    }

    messages.push_back (juce::MidiMessage::controllerEvent (1, 89, 127));
    messages.push_back (juce::MidiMessage::controllerEvent (1, 79, 127));
    return messages;
}

// One message on the Launchpad input's thread; a flood of 1000 presses a second sends 2000.
void BM_PadPressesProcess (benchmark::State& state)
{
    const auto messages = pressStream();
    glow::PadPresses presses;
    size_t next = 0;

    for (auto _ : state)
    {
        presses.process (messages[next]);
        next = (next + 1) % messages.size();
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_PadPressesProcess);

// One tick's take on the message thread.
void BM_PadPressesTake (benchmark::State& state)
{
    glow::PadPresses presses;

    for (auto _ : state)
    {
        presses.process (juce::MidiMessage::noteOn (1, 45, (std::uint8_t) 127));
        benchmark::DoNotOptimize (presses.take());
    }
}
BENCHMARK (BM_PadPressesTake);
} // namespace
