// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/AudioPicture.h"

#include "engines/ChannelReadout.h"
#include "tests/engines/MeterFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace glow;

namespace
{
using Cells = std::array<std::uint8_t, 8>;

// The left channel lights its bottom four cells (-40 dB over -72..0), the right one all eight.
struct TwoMeters
{
    // 0.01 is -40 dB, 32 dB above the floor; at 9 dB a cell that is 3.6, and a cell begun counts
    // as lit, so four. 1.0 is 0 dB and lights all eight. The unequal sides make swapped channels
    // show.
    TwoMeters()
    {
        const std::vector<float> quiet (64, 0.01f);
        const std::vector<float> loud (64, 1.0f);
        test::meterChannel (meter, 0, quiet.data(), 64);
        test::meterChannel (meter, 1, loud.data(), 64);
        // Must come after both channels are metered, as it takes their present state into the
        // history. Without it the butterfly would have only its live columns to compare.
        butterfly.shiftHistory (meter);
    }

    // As the bar styles show it: they all draw a channel alike.
    Cells cells (int channel) const { return ChannelReadout::read (meter, channel, MeterStyle::left).cells; }

    MeterEngine meter;
    ButterflyEngine butterfly;
};

// Channel c lights c + 1 cells (range -72..0 dB, 9 dB a cell).
struct EightMeters
{
    EightMeters()
    {
        for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
        {
            // Aims at the middle of a cell, so rounding can't tip it into the next: channel 0 gets
            // -67.5 dB and one cell, channel 7 gets -4.5 dB and eight.
            const auto level = std::pow (10.0f, (-72.0f + 9.0f * (float) channel + 4.5f) / 20.0f);
            test::meterChannel (meter, channel, &level, 1);
        }
    }

    MeterEngine meter;
    // Never fed; it is here because buildAudioPicture takes one, and the styles tested with these
    // meters are not the butterfly.
    ButterflyEngine butterfly;
};
} // namespace

TEST (AudioPicture, EachStylePutsItsChannelsInItsColumns)
{
    struct Case
    {
        const char* name;
        AudioPictureOptions options;
        // Written as if upright even in the turned case, since placeColumn does the turning.
        std::vector<int> leftColumns, rightColumns; // upright columns
    };
    const Case cases[] = {
        { "left", { MeterStyle::left, Orientation::bottomToTop, 2, false }, { 0 }, { 1 } },
        { "center", { MeterStyle::center, Orientation::bottomToTop, 2, false }, { 3 }, { 4 } },
        { "right", { MeterStyle::right, Orientation::bottomToTop, 2, false }, { 6 }, { 7 } },
        { "wide", { MeterStyle::wide, Orientation::bottomToTop, 2, false }, { 0, 1, 2, 3 }, { 4, 5, 6, 7 } },
        { "one channel: no right meter", { MeterStyle::center, Orientation::bottomToTop, 1, false }, { 3 }, {} },
        { "mono changes no level style", { MeterStyle::left, Orientation::bottomToTop, 2, true }, { 0 }, { 1 } },
        { "turned", { MeterStyle::left, Orientation::rightToLeft, 2, false }, { 0 }, { 1 } },
        { "unknown style: dark", { (MeterStyle) 9, Orientation::bottomToTop, 2, false }, {}, {} },
    };

    const TwoMeters meters;

    for (const auto& c : cases)
    {
        // Starts dark, so a column that isn't listed must stay dark. The cells come from
        // ChannelReadout, which leaves only their placement under test here.
        Grid8x8 expected {};
        for (auto column : c.leftColumns)
            placeColumn (expected, meters.cells (0), column, c.options.orientation);
        for (auto column : c.rightColumns)
            placeColumn (expected, meters.cells (1), column, c.options.orientation);

        EXPECT_EQ (buildAudioPicture (meters.meter, meters.butterfly, c.options), expected) << c.name;
    }
}

TEST (AudioPicture, ButterflyIsTheButterflyEnginesPicture)
{
    const TwoMeters meters;

    // Both values of mono are tried because the butterfly, unlike the bar styles above, has to
    // pass the flag on.
    for (auto mono : { false, true })
    {
        for (auto orientation : { Orientation::bottomToTop, Orientation::leftToRight })
        {
            const AudioPictureOptions options { MeterStyle::butterfly, orientation, 2, mono };
            EXPECT_EQ (buildAudioPicture (meters.meter, meters.butterfly, options),
                       meters.butterfly.buildGrid (meters.meter, orientation, mono))
                << "mono " << mono << ", orientation " << (int) orientation;
        }
    }
}

// Strips: channel c in column c, as many as are delivered, the others dark; the bar styles show
// their two channels whatever more are delivered.
TEST (AudioPicture, StripsShowEachDeliveredChannelInItsOwnColumn)
{
    const EightMeters meters;

    // Nine is one more than the grid has columns: the expectation stops at eight, and the ninth
    // channel must neither show nor disturb the others.
    for (int channels : { 1, 3, 8, 9 })
    {
        for (auto orientation : { Orientation::bottomToTop, Orientation::leftToRight })
        {
            Grid8x8 expected {};
            for (int channel = 0; channel < std::min (channels, 8); ++channel)
                placeColumn (expected, ChannelReadout::read (meters.meter, channel, MeterStyle::strips).cells, channel, orientation);

            EXPECT_EQ (buildAudioPicture (meters.meter, meters.butterfly, { MeterStyle::strips, orientation, channels, false }), expected)
                << channels << " channels, orientation " << (int) orientation;
        }
    }

    // Channel c lights its bottom c + 1 cells.
    const auto upright = buildAudioPicture (meters.meter, meters.butterfly, { MeterStyle::strips, Orientation::bottomToTop, 8, false });
    // Row 0 is the top. Column 0 is lit in row 7 only, column 7 in all rows. This checks the
    // picture without using ChannelReadout, which the expectation above relies on.
    for (int column = 0; column < 8; ++column)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ (upright[(size_t) row][(size_t) column] != 0, row >= 7 - column) << "row " << row << ", column " << column;

    // Eight channels are delivered, yet the center style shows only channels 0 and 1, in columns 3
    // and 4.
    Grid8x8 center {};
    placeColumn (center, ChannelReadout::read (meters.meter, 0, MeterStyle::center).cells, 3, Orientation::bottomToTop);
    placeColumn (center, ChannelReadout::read (meters.meter, 1, MeterStyle::center).cells, 4, Orientation::bottomToTop);
    EXPECT_EQ (buildAudioPicture (meters.meter, meters.butterfly, { MeterStyle::center, Orientation::bottomToTop, 8, false }), center);
}

// The processor builds the picture upright once and turns it for the device: that must give, for
// every style, orientation, channel count and mono flag, the picture built turned.
TEST (AudioPicture, TurningTheUprightPictureGivesThePictureBuiltTurned)
{
    // Four cells against eight make the picture lopsided, so a turn that mirrors or swaps the
    // sides can't pass unnoticed.
    const TwoMeters meters;

    // Runs through 6 styles, 4 orientations, 3 channel counts and both mono flags, 144 pictures in
    // all. With 8 channels, strips 2 to 7 were never fed and stay dark.
    for (int style = 0; style <= 5; ++style)
        for (int orientation = 0; orientation < 4; ++orientation)
            for (int channels : { 1, 2, 8 })
                for (auto mono : { false, true })
                {
                    const AudioPictureOptions upright { (MeterStyle) style, Orientation::bottomToTop, channels, mono };
                    auto options = upright;
                    // Only the orientation differs between the two sets of options, so a mismatch
                    // below can come only from the turning.
                    options.orientation = (Orientation) orientation;

                    EXPECT_EQ (turned (buildAudioPicture (meters.meter, meters.butterfly, upright), options.orientation),
                               buildAudioPicture (meters.meter, meters.butterfly, options))
                        << "style " << style << ", orientation " << orientation << ", " << channels << " channels, mono " << mono;
                }
}
