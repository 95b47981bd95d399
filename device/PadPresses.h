// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/PadGeometry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace glow
{

// The presses a Launchpad in programmer mode reports on its MIDI input, as far as they mean
// anything here: a grid pad pressed (note-on, velocity above 0, for the pad's number row * 10 +
// column, 11..88, rows counted from the bottom) and the top button of the right-hand column
// pressed (control change 89, value above 0), which clears every meter.
//
// Only MIDI channel 1 counts: in programmer mode the device sends everything there, and its custom
// modes, which the application never selects, use other channels. Everything else changes nothing:
// releases (note-off, velocity 0, value 0), other notes and controllers, the other buttons, SysEx,
// any other kind of message, and a message cut short.
//
// Threading: process runs on the MIDI input thread, take on the message thread. A press costs one
// atomic or: a flood of them allocates nothing, locks nothing and logs nothing, and presses of the
// same pad between two takes count as one.
class PadPresses
{
public:
    // What was pressed since the last take: the grid pads, by the cell they light (row 0 at the
    // top, as the pictures sent to the device count), and whether the clear-all button was.
    struct Taken
    {
        PadSet pads = 0;
        bool resetAll = false;
    };

    static constexpr int resetAllController = 89;

    PadPresses() = default;
    PadPresses (const PadPresses&) = delete;
    PadPresses& operator= (const PadPresses&) = delete;

    // MIDI input thread. Never allocates or locks.
    void process (const juce::MidiMessage& message) noexcept;
    void process (const std::uint8_t* bytes, int size) noexcept;

    // Message thread: the presses since the last take, forgotten by taking them.
    Taken take() noexcept;

private:
    std::atomic<PadSet> pressedPads { 0 };
    std::atomic<bool> resetAllPressed { false };
};

} // namespace glow
