// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LedFrame.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace glow;

namespace
{
using Bytes = std::vector<int>;

// Turns a JUCE buffer into plain vectors the tests can compare. The bytes are copied because
// metadata.data points into the buffer, which pass() destroys when it returns.
std::vector<Bytes> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Bytes> events;

    for (const auto metadata : buffer)
        events.emplace_back (metadata.data, metadata.data + metadata.numBytes);

    return events;
}

// One output pass: the messages it appended.
std::vector<Bytes> pass (LedFrame& frame, int* returned = nullptr)
{
    juce::MidiBuffer buffer;
    // The returned count is kept apart from the messages themselves, so a test can check that the
    // two agree: 1 with one message, 0 with none.
    const auto count = frame.generateMidiOutput (buffer, 0);

    if (returned != nullptr)
        *returned = count;

    return eventsOf (buffer);
}

struct LedEntry
{
    int index, r, g, b;
    bool operator== (const LedEntry& o) const { return index == o.index && r == o.r && g == o.g && b == o.b; }
};

// The LED entries of one LED-lighting message, after checking its frame.
std::vector<LedEntry> entriesOf (const Bytes& message)
{
    // The seven bytes before the first entry: the SysEx start byte 0xF0, then six bytes that end
    // in the lighting command 0x03.
    const Bytes header { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 };
    EXPECT_TRUE (std::equal (header.begin(), header.end(), message.begin()));
    EXPECT_EQ (message.back(), 0xF7);
    // A message is seven header bytes, five bytes per LED and the closing 0xF7. One LED gives 13
    // bytes, and (13 - 8) % 5 is 0.
    EXPECT_EQ ((message.size() - 8) % 5, 0u);

    std::vector<LedEntry> entries;

    // The bound keeps the closing 0xF7 out of the entries. With one entry the size is 13: at 7
    // passes since 12 < 13, and at 12 stops since 17 is not.
    for (size_t at = 7; at + 5 < message.size(); at += 5)
    {
        // An entry's first byte says how its colour is given; with 0x03 the LED index and three
        // colour values follow.
        EXPECT_EQ (message[at], 0x03);
        entries.push_back ({ message[at + 1], message[at + 2], message[at + 3], message[at + 4] });
    }

    return entries;
}

struct LitPad
{
    int row, col;
    std::uint8_t colour;
};

// A dark picture with these pads lit.
Grid8x8 pictureWith (std::initializer_list<LitPad> pads)
{
    // The braces zero the whole grid, so a pad that isn't listed is dark. If a cell is listed
    // twice, the later colour wins.
    Grid8x8 picture {};

    for (const auto& pad : pads)
        picture[(size_t) pad.row][(size_t) pad.col] = pad.colour;

    return picture;
}

// A frame whose last pass sent everything: the device is believed dark.
LedFrame settledFrame()
{
    // The first pass of a new frame sends all 64 pads. Spending it here leaves the tests with
    // messages that hold nothing but their own changes.
    LedFrame frame;
    pass (frame);
    return frame;
}

} // namespace

//==============================================================================
TEST (LedFrame, FirstPassBlanksAllPadsInOneMessage)
{
    LedFrame frame;
    // Starts at -1, which is no valid count, so a pass that failed to report one would show.
    int returned = -1;
    const auto events = pass (frame, &returned);

    EXPECT_EQ (returned, 1);
    ASSERT_EQ (events.size(), 1u);
    // 8 bytes of framing and 64 entries of 5 bytes: 8 + 320 = 328.
    EXPECT_EQ (events[0].size(), 328u);

    const auto entries = entriesOf (events[0]);
    ASSERT_EQ (entries.size(), 64u);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto row = (int) i / 8;
        const auto col = (int) i % 8;
        // LED indexes count rows from the bottom and columns from 1, while grid row 0 is the top.
        // Entry 0 is row 0, column 0, so 10 * 8 + 0 + 1 = 81; entry 63 is row 7, column 7, so 10 *
        // 1 + 7 + 1 = 18.
        EXPECT_EQ (entries[i], (LedEntry { 10 * (8 - row) + col + 1, 0, 0, 0 })) << "entry " << i;
    }

    // Nothing changed since the first pass, so the second appends no message and reports 0.
    EXPECT_TRUE (pass (frame, &returned).empty());
    EXPECT_EQ (returned, 0);
}

TEST (LedFrame, OneChangedPadMakesOneShortMessage)
{
    auto frame = settledFrame();
    frame.setGrid (pictureWith ({ { 0, 0, 0x7F } }));

    int returned = -1;
    const auto events = pass (frame, &returned);

    EXPECT_EQ (returned, 1);
    ASSERT_EQ (events.size(), 1u);
    // 0x51 is 81, the top-left pad, and the grid colour 0x7F goes out as red 0, green 127, blue 0.
    EXPECT_EQ (events[0], (Bytes { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03, 0x03, 0x51, 0x00, 0x7F, 0x00, 0xF7 }));
    EXPECT_TRUE (pass (frame).empty());
}

TEST (LedFrame, ChangedPadsGoRowByRowWithTheirDeviceColours)
{
    auto frame = settledFrame();
    // The pads are listed out of order on purpose: the entries must come out by row from the top,
    // then by column, as 86, 52, 55, 18. The pad at 0, 5 shows that a change is judged by the
    // grid's colour byte, since the black it turns into is what the device shows already.
    frame.setGrid (pictureWith ({ { 7, 7, 0x18 },
                                  { 3, 4, 0x72 },
                                  { 3, 1, 0x38 },
                                  { 0, 5, 0xC5 } })); // no hue in the table: black, but still a change

    const auto events = pass (frame);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].size(), 8u + 5u * 4u);
    EXPECT_EQ (entriesOf (events[0]), (std::vector<LedEntry> { { 86, 0, 0, 0 }, { 52, 68, 29, 0 }, { 55, 0, 17, 0 }, { 18, 68, 0, 0 } }));
}

TEST (LedFrame, AWholeGridReplacesThePictureAndOnlyItsChangesAreSent)
{
    auto frame = settledFrame();
    frame.setGrid (pictureWith ({ { 2, 2, 0x7F } }));
    pass (frame);

    Grid8x8 grid {};
    grid[0][7] = 0x7F; // newly lit
    grid[2][2] = 0x7F; // lit already: not resent
    frame.setGrid (grid);

    // The new picture can be read back at once, before a pass has sent it.
    EXPECT_EQ (frame.getCurrentGrid(), grid);
    const auto events = pass (frame);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (entriesOf (events[0]), (std::vector<LedEntry> { { 88, 0, 127, 0 } }));

    // An empty grid darkens both lit pads: 88 in row 0 goes before 63 in row 2. Taking the message
    // with at() makes a missing one throw and fail the test, where [] would be undefined
    // behaviour.
    frame.setGrid ({});
    EXPECT_EQ (entriesOf (pass (frame).at (0)), (std::vector<LedEntry> { { 88, 0, 0, 0 }, { 63, 0, 0, 0 } }));
}

//==============================================================================
TEST (LedFrame, ClearingResendsOnlyWhatWasLit)
{
    auto frame = settledFrame();
    frame.setGrid (pictureWith ({ { 1, 1, 0x7F }, { 6, 2, 0x3F } }));
    pass (frame);

    // Darkening changes the picture and leaves the record of what was sent, so the next pass finds
    // two differences: row 1, column 1 is LED 72 and row 6, column 2 is LED 23.
    frame.darkenAll();
    const auto cleared = pass (frame);
    ASSERT_EQ (cleared.size(), 1u);
    EXPECT_EQ (entriesOf (cleared[0]), (std::vector<LedEntry> { { 72, 0, 0, 0 }, { 23, 0, 0, 0 } }));

    frame.darkenAll();
    EXPECT_TRUE (pass (frame).empty()) << "dark pads are not resent";
}

TEST (LedFrame, InvalidatingResendsEveryPadWithItsColour)
{
    auto frame = settledFrame();
    frame.setGrid (pictureWith ({ { 7, 0, 0x7F } }));
    pass (frame);

    // Forgets what was sent but keeps the picture, so the next pass is as long as a first one and
    // still carries the lit pad's colour.
    frame.invalidateSentState();
    const auto events = pass (frame);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].size(), 328u);
    // Entries run eight to a row, so 7 * 8 is the first pad of the bottom row, LED 11.
    EXPECT_EQ (entriesOf (events[0])[7 * 8], (LedEntry { 11, 0, 127, 0 }));
    EXPECT_TRUE (pass (frame).empty()) << "a pass sends each change once";
}
