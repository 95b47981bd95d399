// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ChannelReadout.h"

#include "device/LaunchpadProtocol.h"
#include "tests/engines/MeterFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glow;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float largest = std::numeric_limits<float>::max();

using Cells = std::array<std::uint8_t, 8>;
using test::feed;
using test::feedSeconds;

// The engine as the processor configures it: 48 kHz, 300 ms fall, range -23.4..+12 dB.
void configureLikeTheProcessor (MeterEngine& engine, float holdSeconds, bool latchClip = false)
{
    engine.applySettings ({ 48000.0, -23.4f, 12.0f, holdSeconds, 300.0f, latchClip });
}
} // namespace

//==============================================================================
TEST (ChannelReadout, ReadoutOverTheProcessorRange)
{
    struct Case
    {
        float level;
        Cells cells;
        float levelDb;
    };
    const Case cases[] = {
        { 0.0f, { 0, 0, 0, 0, 0, 0, 0, 0 }, -100.0f },
        { 1.0f, { 0, 0, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F }, 0.0f },             // full scale: six cells
        { 2.5f, { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F }, 7.96f },      // +7.96 dB: all eight
        { 0.0675f, { 0, 0, 0, 0, 0, 0, 0, 0 }, -23.41f },                         // just below the floor
        { 0.0680f, { 0, 0, 0, 0, 0, 0, 0, 0x7F }, -23.35f },                      // just above: one cell
        { notANumber, { 0, 0, 0, 0, 0, 0, 0, 0 }, -100.0f },                      // not a number: empty
        { largest, { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F }, 770.64f }, // largest finite sample
    };

    for (const auto& c : cases)
    {
        MeterEngine engine;
        configureLikeTheProcessor (engine, 0.0f);
        test::meterChannel (engine, 0, &c.level, 1); // an instant rise to the block peak

        const auto readout = ChannelReadout::read (engine, 0, MeterStyle::left);
        EXPECT_EQ (readout.cells, c.cells) << "level " << c.level;
        EXPECT_NEAR (readout.levelDb, c.levelDb, 0.01f) << "level " << c.level;
    }
}

TEST (ChannelReadout, ChannelsOutsideTheMeterReadAsAnUnlitColumn)
{
    MeterEngine engine;
    feed (engine, 0, 0.8f, 512);

    for (auto channel : { MeterEngine::maxChannels, -1 })
    {
        const auto readout = ChannelReadout::read (engine, channel, MeterStyle::strips);
        EXPECT_EQ (readout.cells, Cells {});
        EXPECT_EQ (readout.levelDb, -100.0f);
        EXPECT_EQ (readout.peakDb, -100.0f);
    }
}

TEST (ChannelReadout, ZeroHoldHidesThePeakCellButStillReportsIt)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 0.0f);
    feed (engine, 0, 1.0f, 480);
    feedSeconds (engine, 0.0f, 0.1, 480);

    const auto readout = ChannelReadout::read (engine, 0, MeterStyle::left);
    for (auto cell : readout.cells)
        EXPECT_NE (cell, 0x1F);

    EXPECT_GT (readout.peakDb, readout.levelDb);
    EXPECT_LT (readout.peakDb, 0.0f);
}

// The butterfly's live columns show the bar alone, whatever hold is set.
TEST (ChannelReadout, ButterflyShowsNoPeakCell)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 1.0f);
    feed (engine, 0, 1.0f, 480);
    feedSeconds (engine, 0.0f, 0.1, 480);

    EXPECT_EQ (ChannelReadout::read (engine, 0, MeterStyle::left).cells[2], 0x1F);
    EXPECT_EQ (ChannelReadout::read (engine, 0, MeterStyle::butterfly).cells[2], 0x00);
}

TEST (ChannelReadout, BoostedFullScaleLightsEveryCell)
{
    MeterEngine engine;
    configureLikeTheProcessor (engine, 0.0f);
    feed (engine, 0, std::pow (10.0f, 48.0f / 20.0f), 512);

    const auto readout = ChannelReadout::read (engine, 0, MeterStyle::left);
    EXPECT_NEAR (readout.levelDb, 48.0f, 0.01f);
    EXPECT_EQ (readout.cells, ColorScheme::classic().rowColors);
}

// Cell 0 in the peak colour marks a clip: while latched, whatever the level does; in Strips
// without latching, only while the level is at full scale or above; never in the bar styles
// without latching (their look as it always was) nor in the Butterfly. At the processor's range a
// full-scale level lights six cells, so cell 0 is dark unless marked.
TEST (ChannelReadout, ClipMarkByStyleAndLatch)
{
    struct Case
    {
        const char* name;
        MeterStyle style;
        bool latch;
        float blockValue;
        bool markedAtOnce, markedAfterSilence;
    };
    const Case cases[] = {
        { "center, live", MeterStyle::center, false, 1.0f, false, false },
        { "strips, live", MeterStyle::strips, false, 1.0f, true, false },
        { "strips, live, just below", MeterStyle::strips, false, 0.999f, false, false },
        { "center, latch", MeterStyle::center, true, 1.0f, true, true },
        { "center, latch, negative", MeterStyle::center, true, -1.0f, true, true },
        { "center, latch, just below", MeterStyle::center, true, 0.999f, false, false },
        { "center, latch, infinity", MeterStyle::center, true, infinity, false, false },
        { "wide, latch, +6 dB", MeterStyle::wide, true, 2.0f, true, true },
        { "strips, latch", MeterStyle::strips, true, 1.0f, true, true },
        { "butterfly, latch", MeterStyle::butterfly, true, 1.0f, false, false },
    };

    for (const auto& c : cases)
    {
        MeterEngine engine;
        configureLikeTheProcessor (engine, 0.0f, c.latch);
        feed (engine, 0, c.blockValue, 480);
        EXPECT_EQ (ChannelReadout::read (engine, 0, c.style).cells[0] == 0x1F, c.markedAtOnce) << c.name;

        feedSeconds (engine, 0.0f, 1.5, 480);
        const auto cells = ChannelReadout::read (engine, 0, c.style).cells;
        EXPECT_EQ (cells[0] == 0x1F, c.markedAfterSilence) << c.name;
        EXPECT_EQ (cells[7], 0x00) << c.name; // the bar itself is gone
    }
}
