// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PadPresses.h"
#include "tests/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glow;
using glow::test::ScopedAllocationCounter;

// What a Launchpad sends, and what of it counts: only grid-pad presses on channel 1 and the
// clear-all button pressed. A pad is recorded at the cell it lights, row 0 at the top.
TEST (PadPresses, OnlyPadPressesAndTheClearAllButtonCount)
{
    struct Case
    {
        const char* name;
        // Raw bytes, so that the table can also hold input that is no complete MIDI message, such
        // as a note-on without its velocity.
        std::vector<std::uint8_t> bytes;
        PadSet pads;
        bool resetAll;
    };

    // A pad's number is its row counted from the bottom as the tens digit and its column from 1 as
    // the units digit. Number 45 is therefore row 8 - 4 = 4 and column 5 - 1 = 4, and 11 is row 7,
    // column 0. Units digits 0 and 9 and tens digits 0 and 9 lie outside the grid, which is why
    // 10, 19, 20 and 90 record nothing.
    const Case cases[] = {
        { "bottom-left pad", { 0x90, 11, 127 }, padAt (7, 0), false },
        { "top-right pad, softest press", { 0x90, 88, 1 }, padAt (0, 7), false },
        { "a pad in the middle", { 0x90, 45, 64 }, padAt (4, 4), false },
        { "clear all pressed", { 0xB0, 89, 127 }, 0, true },
        { "clear all, any value above 0", { 0xB0, 89, 1 }, 0, true },
        { "clear all released", { 0xB0, 89, 0 }, 0, false },
        { "pad released as velocity 0", { 0x90, 45, 0 }, 0, false },
        { "pad released as note-off", { 0x80, 45, 64 }, 0, false },
        { "a side button is no pad", { 0x90, 19, 127 }, 0, false },
        { "side button 79 as a controller", { 0xB0, 79, 127 }, 0, false },
        { "top button 91", { 0xB0, 91, 127 }, 0, false },
        { "number 10", { 0x90, 10, 127 }, 0, false },
        { "number 20", { 0x90, 20, 127 }, 0, false },
        { "number 90", { 0x90, 90, 127 }, 0, false },
        { "number 99 (the logo)", { 0x90, 99, 127 }, 0, false },
        { "note 0", { 0x90, 0, 127 }, 0, false },
        { "pad number as a controller", { 0xB0, 45, 127 }, 0, false },
        { "clear-all number as a note", { 0x90, 89, 127 }, 0, false },
        { "a pad on channel 2", { 0x91, 45, 127 }, 0, false },
        { "clear all on channel 16", { 0xBF, 89, 127 }, 0, false },
        { "polyphonic pressure on a pad", { 0xA0, 45, 100 }, 0, false },
        { "channel pressure", { 0xD0, 45 }, 0, false },
        { "a note-on cut short", { 0x90, 45 }, 0, false },
        { "running status: data bytes alone", { 45, 127 }, 0, false },
        { "a data byte above 127", { 0x90, 45, 0xFF }, 0, false },
        { "a note number above 127", { 0x90, 0xAD, 127 }, 0, false },
        { "SysEx the application did not ask for", { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 }, 0, false },
        { "SysEx of three bytes", { 0xF0, 0x7E, 0xF7 }, 0, false },
        { "empty", {}, 0, false },
    };

    for (const auto& c : cases)
    {
        // A new object for each case, so that a press recorded by one can't show up in the next.
        PadPresses presses;
        // In the empty case the size is 0 and data() may be null, so the length has to be checked
        // before a byte is read.
        presses.process (c.bytes.data(), (int) c.bytes.size());
        // Taken once and kept, because take() clears both parts: a second call for resetAll would
        // find it already gone.
        const auto taken = presses.take();
        EXPECT_EQ (taken.pads, c.pads) << c.name;
        EXPECT_EQ (taken.resetAll, c.resetAll) << c.name;
    }
}

// A press names the cell the pad lights when the device is sent a picture.
TEST (PadPresses, EveryGridPadIsRecordedAtTheCellItLightsAndTakingForgetsThem)
{
    // Collects the presses of the whole grid, while a separate object per pad checks that the
    // press sets its own bit and no other.
    PadPresses all;
    PadSet expected = 0;

    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            // The same layout function that maps cells to pad numbers supplies the note, so the
            // press must lead back to the cell it started from.
            const auto pad = XYLayout::note (row, column);
            PadPresses one;
            one.process (juce::MidiMessage::noteOn (1, pad, (std::uint8_t) 127));
            EXPECT_EQ (one.take().pads, padAt (row, column)) << "pad " << (int) pad;

            all.process (juce::MidiMessage::noteOn (1, pad, (std::uint8_t) 127));
            expected |= padAt (row, column);
        }
    }

    // Had two cells shared a bit, the union would leave another bit clear and differ from the full
    // set.
    EXPECT_EQ (expected, ~PadSet { 0 }) << "64 pads, 64 distinct cells";
    EXPECT_EQ (all.take().pads, expected);

    // The take before this one must have emptied the record, the clear-all flag included.
    const auto afterTaking = all.take();
    EXPECT_EQ (afterTaking.pads, PadSet { 0 });
    EXPECT_FALSE (afterTaking.resetAll);
}

// A flood costs an atomic or per message: nothing allocated, and presses of one pad between two
// takes count as one.
TEST (PadPresses, AFloodAllocatesNothingAndCollapsesIntoOnePress)
{
    PadPresses presses;
    // The messages are built before the counter starts, so that the count covers process() alone.
    // Note 34 is row 8 - 3 = 5, column 4 - 1 = 3.
    const auto press = juce::MidiMessage::noteOn (1, 34, (std::uint8_t) 127);
    // A note-on with velocity 0 counts as a release. It must not undo a recorded press: each round
    // ends with the pad released, yet the take below still reports it.
    const auto release = juce::MidiMessage::noteOn (1, 34, (std::uint8_t) 0);
    const auto clearAll = juce::MidiMessage::controllerEvent (1, 89, 127);

    {
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 10000; ++i)
        {
            presses.process (press);
            presses.process (release);
            presses.process (clearAll);
        }

        // Read inside the block, while the counter still exists.
        EXPECT_EQ (allocations.getCount(), 0);
    }

    const auto taken = presses.take();
    EXPECT_EQ (taken.pads, padAt (5, 3));
    EXPECT_TRUE (taken.resetAll);
}
