// SPDX-License-Identifier: GPL-3.0-or-later
// Presses and preview clicks routed to the meters of the mode shown, with both sides' meters
// replaced by recorders.
#include "scheduler/MeterReset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace glow;

using Resets = std::vector<std::string>;

class MeterResetTest : public ::testing::Test
{
protected:
    MeterReset::Meters recorder (const std::string& side)
    {
        MeterReset::Meters meters;
        meters.resetMeter = [this, side] (int column)
        { resets.push_back (side + " " + std::to_string (column)); };
        meters.resetAllMeters = [this, side]
        { resets.push_back (side + " all"); };
        return meters;
    }

    // The presses the device reports for these programmer-layout numbers (row from the bottom,
    // then column): a note for a grid pad, a controller for a round button.
    static PadPresses::Taken pressed (const std::vector<int>& numbers)
    {
        PadPresses presses;

        for (const auto number : numbers)
        {
            const auto isButton = number > 90 || number % 10 == 9;
            presses.process (isButton ? juce::MidiMessage::controllerEvent (1, number, 127)
                                      : juce::MidiMessage::noteOn (1, number, (std::uint8_t) 127));
        }

        return presses.take();
    }

    Resets resets;
    bool dawMode = true;
    MeterReset meterReset { recorder ("audio"), recorder ("daw"), [this]
                            { return dawMode; } };
};
} // namespace

// The meter shown under each pad in the orientation shown: in DAW mode column n is strip n.
TEST_F (MeterResetTest, APressClearsTheMeterShownUnderThePad)
{
    struct Case
    {
        bool daw;
        Orientation orientation;
        std::vector<int> pads;
        Resets resets;
    };

    const Case cases[] = {
        { true, Orientation::bottomToTop, { 11 }, { "daw 0" } },
        { true, Orientation::bottomToTop, { 81 }, { "daw 0" } },
        { true, Orientation::bottomToTop, { 35, 88 }, { "daw 4", "daw 7" } },
        { true, Orientation::topToBottom, { 11 }, { "daw 7" } },
        { true, Orientation::topToBottom, { 88 }, { "daw 0" } },
        { true, Orientation::leftToRight, { 81, 88 }, { "daw 0" } }, // one meter, cleared once
        { true, Orientation::leftToRight, { 11 }, { "daw 7" } },
        { true, Orientation::leftToRight, { 55 }, { "daw 3" } },
        { true, Orientation::rightToLeft, { 11, 18 }, { "daw 0" } },
        { true, Orientation::rightToLeft, { 81 }, { "daw 7" } },
        { true, Orientation::bottomToTop, { 19, 91, 98, 99 }, {} }, // buttons, and no pad at all
        { true, Orientation::bottomToTop, { 89 }, { "daw all" } },
        { true, Orientation::bottomToTop, { 89, 35 }, { "daw all" } }, // clearing all covers the pad
        { false, Orientation::rightToLeft, { 11, 81 }, { "audio 0", "audio 7" } },
        { false, Orientation::topToBottom, { 89 }, { "audio all" } },
    };

    for (const auto& c : cases)
    {
        dawMode = c.daw;
        resets.clear();
        meterReset.applyPresses (pressed (c.pads), c.orientation);
        EXPECT_EQ (resets, c.resets) << "pads " << c.pads.front() << ", orientation " << (int) c.orientation;
    }
}

// The editor's preview names the upright column itself; the mode is the one shown at each call.
TEST_F (MeterResetTest, AColumnOfThePreviewClearsItsMeterInTheModeShown)
{
    meterReset.resetMeter (5);
    EXPECT_EQ (resets, Resets { "daw 5" });

    meterReset.resetMeter (8);
    meterReset.resetMeter (-1);
    EXPECT_EQ (resets, Resets { "daw 5" });

    dawMode = false;
    meterReset.resetMeter (2);
    meterReset.resetAllMeters();
    EXPECT_EQ (resets, (Resets { "daw 5", "audio 2", "audio all" }));

    dawMode = true;
    meterReset.resetAllMeters();
    EXPECT_EQ (resets, (Resets { "daw 5", "audio 2", "audio all", "daw all" }));
}
