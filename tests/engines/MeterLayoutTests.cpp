// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterLayout.h"

#include <gtest/gtest.h>

#include <array>

using namespace glow;

// Checks the mapping between grid columns and meter channels in both directions, style by style.
// Each case walks the eight columns, comparing the channel found there and asking the reverse
// mapping whether its span holds that column. Columns and channels out of range must then give no
// channel and an empty span.
TEST (MeterLayout, ColumnToChannelByStyle)
{
    struct Case
    {
        MeterStyle style;
        std::array<int, 8> channels; // the channel in upright column 0..7, -1 for none
        int maxChannels;
    };
    // Butterfly and the unnamed style value 9 put no channel in a column, yet both still report
    // two metered channels.
    const Case cases[] = {
        { MeterStyle::left, { 0, 1, -1, -1, -1, -1, -1, -1 }, 2 },
        { MeterStyle::center, { -1, -1, -1, 0, 1, -1, -1, -1 }, 2 },
        { MeterStyle::right, { -1, -1, -1, -1, -1, -1, 0, 1 }, 2 },
        { MeterStyle::wide, { 0, 0, 0, 0, 1, 1, 1, 1 }, 2 },
        { MeterStyle::butterfly, { -1, -1, -1, -1, -1, -1, -1, -1 }, 2 },
        { MeterStyle::strips, { 0, 1, 2, 3, 4, 5, 6, 7 }, 8 },
        { (MeterStyle) 9, { -1, -1, -1, -1, -1, -1, -1, -1 }, 2 },
    };

    for (const auto& c : cases)
    {
        for (int column = 0; column < 8; ++column)
        {
            const auto channel = c.channels[(size_t) column];
            EXPECT_EQ (channelInColumn (c.style, column), channel) << "style " << (int) c.style << ", column " << column;

            // meterColumns is the inverse: the channel's columns hold this one.
            if (channel >= 0)
            {
                // For wide, channel 1 is expected in columns 4 to 7, so its span has to contain
                // each of them.
                const auto span = meterColumns (c.style, channel);
                EXPECT_TRUE (column >= span.first && column < span.first + span.count) << "style " << (int) c.style << ", column " << column;
            }
        }

        for (auto outside : { -1, 8, 100 })
            EXPECT_EQ (channelInColumn (c.style, outside), -1) << "style " << (int) c.style << ", column " << outside;

        // Channels count from 0, so maxChannels is the first one outside: 2 for left, 8 for
        // strips.
        EXPECT_EQ (meterColumns (c.style, c.maxChannels).count, 0) << "style " << (int) c.style;
        EXPECT_EQ (meterColumns (c.style, -1).count, 0) << "style " << (int) c.style;
        EXPECT_EQ (maxMeteredChannels (c.style), c.maxChannels) << "style " << (int) c.style;
    }
}
