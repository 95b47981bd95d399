// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LaunchpadDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace glow;

namespace
{
using Bytes = std::vector<int>;

std::vector<Bytes> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Bytes> events;

    for (const auto metadata : buffer)
        events.emplace_back (metadata.data, metadata.data + metadata.numBytes);

    return events;
}

// One output pass: the messages it appended.
std::vector<Bytes> pass (LaunchpadDriver& driver, int* returned = nullptr)
{
    juce::MidiBuffer buffer;
    const auto count = driver.generateMidiOutput (buffer, 0);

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
    const Bytes header { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 };
    EXPECT_TRUE (std::equal (header.begin(), header.end(), message.begin()));
    EXPECT_EQ (message.back(), 0xF7);
    EXPECT_EQ ((message.size() - 8) % 5, 0u);

    std::vector<LedEntry> entries;

    for (size_t at = 7; at + 5 < message.size(); at += 5)
    {
        EXPECT_EQ (message[at], 0x03);
        entries.push_back ({ message[at + 1], message[at + 2], message[at + 3], message[at + 4] });
    }

    return entries;
}

// A driver whose last pass sent everything: the device is believed dark.
LaunchpadDriver settledDriver()
{
    LaunchpadDriver driver;
    pass (driver);
    return driver;
}

const Bytes kProgrammerMode { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 };
const Bytes kLiveMode { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x00, 0xF7 };
} // namespace

//==============================================================================
TEST (LaunchpadDriver, FirstPassBlanksAllPadsInOneMessage)
{
    LaunchpadDriver driver;
    int returned = -1;
    const auto events = pass (driver, &returned);

    EXPECT_EQ (returned, 1);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].size(), 328u);

    const auto entries = entriesOf (events[0]);
    ASSERT_EQ (entries.size(), 64u);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto row = (int) i / 8;
        const auto col = (int) i % 8;
        EXPECT_EQ (entries[i], (LedEntry { 10 * (8 - row) + col + 1, 0, 0, 0 })) << "entry " << i;
    }

    EXPECT_TRUE (pass (driver, &returned).empty());
    EXPECT_EQ (returned, 0);
}

TEST (LaunchpadDriver, OneChangedPadMakesOneShortMessage)
{
    auto driver = settledDriver();
    driver.setCell (0, 0, 0x7F);

    int returned = -1;
    const auto events = pass (driver, &returned);

    EXPECT_EQ (returned, 1);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0], (Bytes { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03, 0x03, 0x51, 0x00, 0x7F, 0x00, 0xF7 }));
    EXPECT_TRUE (pass (driver).empty());
}

TEST (LaunchpadDriver, ChangedPadsGoRowByRowWithTheirDeviceColours)
{
    auto driver = settledDriver();
    driver.setCell (7, 7, 0x18);
    driver.setCell (3, 4, 0x72);
    driver.setCell (3, 1, 0x38);
    driver.setCell (0, 5, 0xC5); // no hue in the table: black, but still a change

    const auto events = pass (driver);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].size(), 8u + 5u * 4u);
    EXPECT_EQ (entriesOf (events[0]), (std::vector<LedEntry> { { 86, 0, 0, 0 }, { 52, 68, 29, 0 }, { 55, 0, 17, 0 }, { 18, 68, 0, 0 } }));
}

TEST (LaunchpadDriver, WritesOutsideTheGridChangeNothing)
{
    auto driver = settledDriver();

    driver.setCell (8, 0, 0x7F);
    driver.setCell (0, -1, 0x7F);
    driver.setCell (-1, 0, 0x7F);
    driver.setCell (0, 8, 0x7F);

    EXPECT_EQ (driver.getCurrentGrid(), LaunchpadDriver().getCurrentGrid());
    EXPECT_TRUE (pass (driver).empty());
}

TEST (LaunchpadDriver, AWholeGridReplacesThePictureAndOnlyItsChangesAreSent)
{
    auto driver = settledDriver();
    driver.setCell (2, 2, 0x7F);
    pass (driver);

    Grid8x8 grid {};
    grid[0][7] = 0x7F; // newly lit
    grid[2][2] = 0x7F; // lit already: not resent
    driver.setGrid (grid);

    EXPECT_EQ (driver.getCurrentGrid(), grid);
    const auto events = pass (driver);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (entriesOf (events[0]), (std::vector<LedEntry> { { 88, 0, 127, 0 } }));

    driver.setGrid ({});
    EXPECT_EQ (entriesOf (pass (driver).at (0)), (std::vector<LedEntry> { { 88, 0, 0, 0 }, { 63, 0, 0, 0 } }));
}

TEST (LaunchpadDriver, UpdateRateIsClamped)
{
    struct Case
    {
        float hz, stored;
    };
    const Case cases[] = {
        { 60.0f, 60.0f },
        { 500.0f, 120.0f },
        { 0.0f, 1.0f },
        { -5.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { std::numeric_limits<float>::infinity(), 120.0f },
    };

    for (const auto& c : cases)
    {
        LaunchpadDriver driver;
        driver.setUpdateRateHz (c.hz);
        EXPECT_EQ (driver.getUpdateRateHz(), c.stored) << "rate " << c.hz;
    }
}

TEST (LaunchpadDriver, ThrottleGrantsSixtyPassesASecond)
{
    LaunchpadDriver driver;
    driver.setUpdateRateHz (60.0f);

    const bool expected[] = { false, true, false, true, true, false, true, true, false, true };

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (driver.shouldUpdate (48000.0, 512), expected[i]) << "block " << i;

    // 800 samples a pass at 48 kHz: one sample short is not yet due.
    LaunchpadDriver fresh;
    fresh.setUpdateRateHz (60.0f);
    EXPECT_FALSE (fresh.shouldUpdate (48000.0, 799));
    EXPECT_TRUE (fresh.shouldUpdate (48000.0, 1));

    int granted = 0;
    for (int block = 0; block < 48000 * 10 / 480; ++block)
        granted += driver.shouldUpdate (48000.0, 480) ? 1 : 0;

    EXPECT_NEAR (granted, 600, 1);
}

TEST (LaunchpadDriver, ThrottleOffAnswersYesAndCountsNothing)
{
    LaunchpadDriver driver;
    driver.setThrottleEnabled (false);

    for (auto n : { 1, 512, 0, 100000 })
        EXPECT_TRUE (driver.shouldUpdate (48000.0, n));

    // Turned back on at 30 Hz (1600 samples a pass at 48 kHz), the count starts from nothing.
    driver.setThrottleEnabled (true);
    EXPECT_FALSE (driver.shouldUpdate (48000.0, 1599));
    EXPECT_TRUE (driver.shouldUpdate (48000.0, 1));
}

//==============================================================================
TEST (LaunchpadDriver, TakeoverSendsModeAndFillThenEveryPadAgain)
{
    auto driver = settledDriver();
    driver.setCell (4, 4, 0x1F);

    juce::MidiBuffer buffer;
    driver.generateFullTakeover (buffer, 0);
    const auto events = eventsOf (buffer);

    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0], kProgrammerMode);
    EXPECT_EQ (events[1].size(), 408u);
    for (const auto& entry : entriesOf (events[1]))
        EXPECT_EQ (entry, (LedEntry { entry.index, 0, 0, 0 }));

    // The wanted picture survives the takeover and is sent in full.
    const auto repaint = pass (driver);
    ASSERT_EQ (repaint.size(), 1u);
    EXPECT_EQ (repaint[0].size(), 328u);
    EXPECT_EQ (entriesOf (repaint[0])[4 * 8 + 4], (LedEntry { 45, 127, 0, 0 }));
}

TEST (LaunchpadDriver, ResetEndsWithBothGridsDark)
{
    LaunchpadDriver driver; // never sent anything
    driver.setCell (2, 2, 0x5F);

    juce::MidiBuffer buffer;
    driver.generateReset (buffer, 0);
    const auto events = eventsOf (buffer);

    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].size(), 408u);
    EXPECT_EQ (events[1], kLiveMode);

    EXPECT_TRUE (pass (driver).empty());
    EXPECT_EQ (driver.getCurrentGrid(), LaunchpadDriver().getCurrentGrid());
    EXPECT_EQ (driver.getSentGrid(), driver.getCurrentGrid());
}

TEST (LaunchpadDriver, ClearingResendsOnlyWhatWasLit)
{
    auto driver = settledDriver();
    driver.setCell (1, 1, 0x7F);
    driver.setCell (6, 2, 0x3F);
    pass (driver);

    driver.clearAll();
    const auto cleared = pass (driver);
    ASSERT_EQ (cleared.size(), 1u);
    EXPECT_EQ (entriesOf (cleared[0]), (std::vector<LedEntry> { { 72, 0, 0, 0 }, { 23, 0, 0, 0 } }));

    driver.clearAll();
    EXPECT_TRUE (pass (driver).empty()) << "dark pads are not resent";
}

TEST (LaunchpadDriver, InvalidatingResendsEveryPadWithItsColour)
{
    for (auto invalidate : { +[] (LaunchpadDriver& d)
                             { d.invalidateSentState(); },
                             +[] (LaunchpadDriver& d)
                             { d.setLayout (LayoutMode::Programmer); } })
    {
        auto driver = settledDriver();
        driver.setCell (7, 0, 0x7F);
        pass (driver);

        invalidate (driver);
        const auto events = pass (driver);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].size(), 328u);
        EXPECT_EQ (entriesOf (events[0])[7 * 8], (LedEntry { 11, 0, 127, 0 }));
    }
}
