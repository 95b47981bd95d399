// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LaunchpadProtocol.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace glow;

namespace
{
// Pins down the pad numbering, the exact SysEx bytes and the colour conversions used to light a
// Launchpad. A Payload gathers the body of a message, and makeSysEx or addSysEx puts the F0 and F7
// around it. Colours are one byte, hue in the upper four bits and level in the lower, and become
// RGB values of at most 127 for the device. Messages are flattened to vectors of int here, so that
// a whole message compares with a list of numbers.
std::vector<int> bytesOf (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    return std::vector<int> (raw, raw + message.getRawDataSize());
}

Color::Rgb rgb (int r, int g, int b)
{
    return { (std::uint8_t) r, (std::uint8_t) g, (std::uint8_t) b };
}
} // namespace

//==============================================================================
TEST (XYLayout, PadAddressesMatchTheDeviceTable)
{
    struct Case
    {
        int row, col, note;
    };
    // The numbers follow 10 * (8 - row) + col + 1: row 3, column 4 gives 50 + 5 = 55. Rows count
    // from the top, while the device's numbers grow upwards.
    const Case cases[] = { { 0, 0, 81 }, { 0, 7, 88 }, { 7, 0, 11 }, { 7, 7, 18 }, { 3, 4, 55 }, { 4, 3, 44 } };

    for (const auto& c : cases)
        EXPECT_EQ (XYLayout::note (c.row, c.col), c.note) << "row " << c.row << " col " << c.col;
}

TEST (XYLayout, EveryPadRoundTrips)
{
    std::set<int> seen;

    for (int row = 0; row < 8; ++row)
    {
        for (int col = 0; col < 8; ++col)
        {
            const auto note = XYLayout::note (row, col);
            EXPECT_EQ (XYLayout::rowOfNote (note), row);
            EXPECT_EQ (XYLayout::colOfNote (note), col);
            seen.insert (note);
        }
    }

    // With 64 different numbers, no two pads share one.
    EXPECT_EQ (seen.size(), 64u);
}

TEST (XYLayout, IndicesOutsideThePadsLieOutsideTheGrid)
{
    struct Case
    {
        int note, row, col;
    };
    // The results fit 8 - note / 10 for the row and note % 10 - 1 for the column, so 255 gives -17
    // and 4. Nothing is clamped, so a caller has to check both for 0 to 7 before using them as
    // indices.
    const Case cases[] = {
        { 45, 4, 4 },
        { 18, 7, 7 },
        { 89, 0, 8 },  // side button: column 8
        { 91, -1, 0 }, // top button: row -1
        { 10, 7, -1 }, // column -1
        { 99, -1, 8 }, // the logo
        { 0, 8, -1 },
        { 255, -17, 4 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XYLayout::rowOfNote ((std::uint8_t) c.note), c.row) << "note " << c.note;
        EXPECT_EQ (XYLayout::colOfNote ((std::uint8_t) c.note), c.col) << "note " << c.note;
    }
}

TEST (XYLayout, ButtonIndices)
{
    const int top[] = { 91, 92, 93, 94, 95, 96, 97, 98 };
    // Side button i sits beside pad row i, so its number is 10 * (8 - i) + 9.
    const int side[] = { 89, 79, 69, 59, 49, 39, 29, 19 };

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (XYLayout::topButtonCC (i), top[i]);
        EXPECT_EQ (XYLayout::rightButtonCC (i), side[i]);
    }
}

//==============================================================================
TEST (LaunchpadMessages, ModeSelectIsExact)
{
    EXPECT_EQ (bytesOf (progModeMessage (1)),
               (std::vector<int> { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 }));
    EXPECT_EQ (bytesOf (progModeMessage (0)),
               (std::vector<int> { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x00, 0xF7 }));
}

TEST (LaunchpadMessages, SurfaceFillSetsEveryLedOnceInDeviceOrder)
{
    const auto colour = rgb (1, 2, 3);
    const auto bytes = bytesOf (surfaceFillMessage (colour));

    // Seven bytes of header, 80 entries of five bytes and the closing F7: 7 + 400 + 1 = 408. The
    // 80 are 64 pads, eight top buttons and eight side buttons.
    ASSERT_EQ (bytes.size(), 408u);
    EXPECT_EQ (std::vector<int> (bytes.begin(), bytes.begin() + 7),
               (std::vector<int> { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 }));
    EXPECT_EQ (bytes.back(), 0xF7);

    std::vector<int> indices;

    for (size_t entry = 0; entry < 80; ++entry)
    {
        // An entry is the type 0x03, the LED number, then red, green and blue.
        const auto at = 7 + 5 * entry;
        EXPECT_EQ (bytes[at], 0x03) << "entry " << entry;
        EXPECT_EQ (bytes[at + 2], 1);
        EXPECT_EQ (bytes[at + 3], 2);
        EXPECT_EQ (bytes[at + 4], 3);
        indices.push_back (bytes[at + 1]);
    }

    // Worked out from plain arithmetic instead of XYLayout, so a mistake there cannot hide here.
    // The order is pads from the top left, then the top buttons, then the side buttons downwards.
    std::vector<int> expected;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            expected.push_back (10 * (8 - row) + col + 1);
    for (int i = 0; i < 8; ++i)
        expected.push_back (91 + i);
    for (int i = 0; i < 8; ++i)
        expected.push_back (10 * (8 - i) + 9);

    EXPECT_EQ (indices, expected);
    // 0x51 is 81, the top left pad, and 0x13 is 19, the lowest side button.
    EXPECT_EQ (indices.front(), 0x51);
    EXPECT_EQ (indices.back(), 0x13);
}

// The takeover switches the mode before it blanks; the reset blanks before it hands the device
// back to Live mode. Both blank with the whole-surface fill in black.
TEST (LaunchpadMessages, TakeoverAndResetSequences)
{
    const std::vector<int> programmerMode { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 };
    const std::vector<int> liveMode { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x00, 0xF7 };
    const auto blackFill = bytesOf (surfaceFillMessage ({}));

    // Copies each event's raw bytes in buffer order. JUCE keeps events at the same sample position
    // in the order they were added, so the sequence itself is compared.
    const auto eventsOf = [] (const juce::MidiBuffer& buffer)
    {
        std::vector<std::vector<int>> events;

        for (const auto metadata : buffer)
            events.emplace_back (metadata.data, metadata.data + metadata.numBytes);

        return events;
    };

    EXPECT_EQ (eventsOf (takeoverSequence()), (std::vector<std::vector<int>> { programmerMode, blackFill }));
    EXPECT_EQ (eventsOf (resetSequence()), (std::vector<std::vector<int>> { blackFill, liveMode }));

    // Starts at the first entry and stops before the closing F7. This shows that the default
    // colour passed above really is black; otherwise both sequences could match with another
    // colour.
    for (size_t at = 7; at + 5 < blackFill.size(); at += 5)
        EXPECT_EQ (std::vector<int> (blackFill.begin() + (long) at + 2, blackFill.begin() + (long) at + 5), (std::vector<int> { 0, 0, 0 }));
}

TEST (LaunchpadMessages, PayloadBuildersAndSysExWrapping)
{
    Payload payload;
    payload.push_back (0x42); // cleared by beginLedLighting
    beginLedLighting (payload);
    addRgbEntry (payload, 0x51, rgb (0, 127, 0));

    // The first 0x03 after the header is the lighting command and the second is the type of the
    // RGB entry.
    EXPECT_EQ (bytesOf (makeSysEx (payload)),
               (std::vector<int> { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03, 0x03, 0x51, 0x00, 0x7F, 0x00, 0xF7 }));

    juce::MidiBuffer buffer;
    // The same payload goes in twice at one position, and both copies must arrive whole.
    addSysEx (buffer, payload, 0);
    addSysEx (buffer, payload, 0);

    int events = 0;
    for (const auto metadata : buffer)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        EXPECT_EQ (bytesOf (metadata.getMessage()), bytesOf (makeSysEx (payload)));
        ++events;
    }
    EXPECT_EQ (events, 2);
}

TEST (LaunchpadMessages, PayloadDropsBytesBeyondItsCapacity)
{
    Payload payload;

    // The mask keeps the bytes within 0 to 127, as SysEx data has to be.
    for (int i = 0; i < Payload::capacity + 10; ++i)
        payload.push_back ((std::uint8_t) (i & 0x7F));

    EXPECT_EQ (payload.size(), Payload::capacity);
    // The two extra bytes are the F0 and the F7.
    EXPECT_EQ (makeSysEx (payload).getRawDataSize(), Payload::capacity + 2);
}

//==============================================================================
TEST (ColorByte, MakeAndFields)
{
    struct Case
    {
        int hue, level, byte;
    };
    // Hue and level are cut to four bits, not clamped: level 20 becomes 4, and hue 17 becomes 1.
    // withBrightnessScaled, in contrast, clamps its result to 15.
    const Case cases[] = { { 7, 15, 0x7F }, { 2, 15, 0x2F }, { 1, 20, 0x14 }, { 0, 0, 0x00 }, { 11, 1, 0xB1 }, { 17, 1, 0x11 } };

    for (const auto& c : cases)
        EXPECT_EQ (Color::make ((std::uint8_t) c.hue, (std::uint8_t) c.level), c.byte) << c.hue << "/" << c.level;

    EXPECT_EQ (Color::hueOf (0x5F), 5);
    EXPECT_EQ (Color::levelOf (0x5F), 15);
    EXPECT_EQ (Color::off, 0);
}

TEST (ColorByte, HueTable)
{
    struct Case
    {
        int hue, r, g, b;
    };
    // Hues 1 to 11 have a colour; 0 and the tested numbers above 11 give black.
    const Case cases[] = {
        { 0, 0, 0, 0 },
        { 1, 127, 0, 0 },
        { 2, 127, 28, 0 },
        { 3, 127, 55, 0 },
        { 4, 127, 85, 0 },
        { 5, 124, 124, 0 },
        { 6, 68, 127, 0 },
        { 7, 0, 127, 0 },
        { 8, 0, 127, 110 },
        { 9, 0, 0, 127 },
        { 10, 127, 0, 88 },
        { 11, 127, 127, 127 },
        { 12, 0, 0, 0 },
        { 15, 0, 0, 0 },
        { 200, 0, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Color::hueBase ((std::uint8_t) c.hue), rgb (c.r, c.g, c.b)) << "hue " << c.hue;
}

TEST (ColorByte, DeviceColour)
{
    struct Case
    {
        int byte, r, g, b;
    };
    // Each channel is its hue's value times level / 15, rounded to the nearest number: 127 * 8 /
    // 15 = 67.7 gives 68, and 55 * 8 / 15 = 29.3 gives 29. A hue without a colour stays black at
    // full level.
    const Case cases[] = {
        { 0x1F, 127, 0, 0 },
        { 0x18, 68, 0, 0 },
        { 0x11, 8, 0, 0 },
        { 0x38, 68, 29, 0 },
        { 0x72, 0, 17, 0 },
        { 0xBF, 127, 127, 127 },
        { 0x5F, 124, 124, 0 },
        { 0x6F, 68, 127, 0 },
        { 0xC5, 0, 0, 0 },
        { 0x00, 0, 0, 0 },
        { 0x10, 0, 0, 0 },
        { 0x0F, 0, 0, 0 },
        { 0xFF, 0, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Color::toRGB ((std::uint8_t) c.byte), rgb (c.r, c.g, c.b)) << std::hex << c.byte;
}

TEST (ColorByte, EveryDeviceColourIsALegalDataByte)
{
    // MIDI data bytes must leave the top bit clear, so a channel above 127 would break the SysEx
    // message that carries it.
    for (int byte = 0; byte < 256; ++byte)
    {
        const auto colour = Color::toRGB ((std::uint8_t) byte);
        EXPECT_LE (colour.r, 127);
        EXPECT_LE (colour.g, 127);
        EXPECT_LE (colour.b, 127);
    }
}

TEST (ColorByte, BrightnessScaling)
{
    struct Case
    {
        int byte, numerator, denominator, expected;
    };
    // Only the level is scaled: 15 * 8 / 15 turns 0x3F into 0x38. When the level falls to zero the
    // whole byte becomes 0x00, with no hue left behind. In the last row 15 times the numerator
    // exceeds a 32-bit int, and the result must still clamp to 15.
    const Case cases[] = {
        { 0x3F, 8, 15, 0x38 },
        { 0x12, 7, 15, 0x00 },  // 2 * 7 / 15 truncates to 0
        { 0x1F, 20, 15, 0x1F }, // clamped to level 15
        { 0x1F, 1, 15, 0x11 },
        { 0x1F, 15, 15, 0x1F },
        { 0x1F, 0, 15, 0x00 },
        { 0x1F, -3, 15, 0x00 },
        { 0x00, 8, 15, 0x00 },
        { 0x0F, 8, 15, 0x00 }, // no hue
        { 0x1F, 8, 0, 0x00 },  // a zero denominator gives Off instead of dividing by zero
        { 0x1F, 8, -15, 0x00 },
        { 0x1F, 2147483647, 15, 0x1F },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Color::withBrightnessScaled ((std::uint8_t) c.byte, c.numerator, c.denominator), c.expected)
            << std::hex << c.byte << std::dec << " * " << c.numerator << " / " << c.denominator;
}

TEST (ColorByte, ScreenColour)
{
    struct Case
    {
        int byte;
        juce::uint32 argb;
    };
    // Low levels look brighter on screen than in proportion: level 8 gives 0xAF, or 175, where 255
    // * 8 / 15 would be 136. A byte with hue 0 or level 0 shows the dark grey of an unlit pad, but
    // 0xFF, a lit level of a hue without a colour, is plain black.
    const Case cases[] = {
        { 0x1F, 0xFFFF0000 },
        { 0x18, 0xFFAF0000 },
        { 0x11, 0xFF320000 },
        { 0x72, 0xFF004C00 },
        { 0x5F, 0xFFF9F900 },
        { 0xBF, 0xFFFFFFFF },
        { 0x00, 0xFF2A2A26 },
        { 0x10, 0xFF2A2A26 },
        { 0x0F, 0xFF2A2A26 },
        { 0xFF, 0xFF000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Color::toScreenColour ((std::uint8_t) c.byte).getARGB(), c.argb) << std::hex << c.byte;
}

TEST (ColorScheme, ClassicIsTenBytesLoudEndFirst)
{
    // Eight row colours, the peak colour and the off colour at one byte each, with no padding;
    // another field stops the build here.
    static_assert (sizeof (ColorScheme) == 10);

    const auto scheme = ColorScheme::classic();
    // Index 0 is the top row. The two lowest rows share one colour.
    const std::array<std::uint8_t, 8> rows { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F };

    EXPECT_EQ (scheme.rowColors, rows);
    EXPECT_EQ (scheme.peakColor, 0x1F);
    EXPECT_EQ (scheme.offColor, 0x00);
}
