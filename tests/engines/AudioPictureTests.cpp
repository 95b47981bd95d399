// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/AudioPicture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glow;

namespace
{
using Cells = std::array<std::uint8_t, 8>;

// The left channel lights its bottom four cells (-40 dB over -72..0), the right one all eight.
struct TwoMeters
{
    TwoMeters()
    {
        const std::vector<float> quiet (64, 0.01f);
        const std::vector<float> loud (64, 1.0f);
        meter.processBlock (0, quiet.data(), 64);
        meter.processBlock (1, loud.data(), 64);
        butterfly.shiftHistory (meter);
    }

    Cells cells (int channel) const { return meter.getChannelState (channel).cells; }

    MeterEngine meter;
    ButterflyEngine butterfly;
};
} // namespace

TEST (AudioPicture, EachStylePutsItsChannelsInItsColumns)
{
    struct Case
    {
        const char* name;
        AudioPictureOptions options;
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

// The processor builds the picture upright once and turns it for the device: that must give, for
// every style, orientation, channel count and mono flag, the picture built turned.
TEST (AudioPicture, TurningTheUprightPictureGivesThePictureBuiltTurned)
{
    const TwoMeters meters;

    for (int style = 0; style <= 4; ++style)
        for (int orientation = 0; orientation < 4; ++orientation)
            for (int channels : { 1, 2 })
                for (auto mono : { false, true })
                {
                    const AudioPictureOptions upright { (MeterStyle) style, Orientation::bottomToTop, channels, mono };
                    auto options = upright;
                    options.orientation = (Orientation) orientation;

                    EXPECT_EQ (turned (buildAudioPicture (meters.meter, meters.butterfly, upright), options.orientation),
                               buildAudioPicture (meters.meter, meters.butterfly, options))
                        << "style " << style << ", orientation " << orientation << ", " << channels << " channels, mono " << mono;
                }
}
