// SPDX-License-Identifier: GPL-3.0-or-later
// Pad presses from the emulated Launchpad, through the link's input, turned back by the
// orientation to the meter under the pad and cleared: in DAW mode the DAW strip of that column.
#include "device/Orientation.h"
#include "scheduler/MeterReset.h"
#include "tests/app/PartsFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace glow;
using namespace glow::test;

class MeterResetTest : public PartsFixture
{
protected:
    // DAW mode with every strip holding a peak of code 12 over a level of code 2.
    void startWithHeldPeaks()
    {
        startDevices (true);
        audioProcessor.setDawMode (true);
        ASSERT_TRUE (dawPort->open (VirtualMidiPorts::dawPortName));
        dawSurface->applyMarks ({ std::numeric_limits<double>::infinity(), false });

        for (int strip = 0; strip < 8; ++strip)
            fromDaw ({ 0xD0, strip * 16 + 12 });

        ports.waitUntilDelivered();
        dawSurface->picture();
        advanceClock (200.0);

        for (int strip = 0; strip < 8; ++strip)
            fromDaw ({ 0xD0, strip * 16 + 2 });

        ports.waitUntilDelivered();
        dawSurface->picture();
    }

    // The strips whose held peak is back at the level, bit n for strip n.
    int clearedStrips() const
    {
        int strips = 0;

        for (int strip = 0; strip < 8; ++strip)
            if (dawSurface->getMeterPicture().getStrip (strip).getMarks().heldLevel < 12.0)
                strips |= 1 << strip;

        return strips;
    }

    void press (int number)
    {
        ports.pressOnLaunchpad (number, true);
        ports.pressOnLaunchpad (number, false);
        ports.waitUntilDelivered();
    }

    void TearDown() override
    {
        if (dawPort != nullptr)
            dawPort->close();

        PartsFixture::TearDown();
    }
};
} // namespace

// Pads by their programmer-layout number (row from the bottom, then column); the DAW strip under
// each in the orientation shown.
TEST_F (MeterResetTest, APressClearsTheMeterShownUnderThePad)
{
    struct Case
    {
        Orientation orientation;
        std::vector<int> pads;
        int strips; // bit n: strip n cleared
    };

    const Case cases[] = {
        { Orientation::bottomToTop, { 11 }, 1 << 0 },
        { Orientation::bottomToTop, { 81 }, 1 << 0 },
        { Orientation::bottomToTop, { 35, 88 }, 1 << 4 | 1 << 7 },
        { Orientation::topToBottom, { 11 }, 1 << 7 },
        { Orientation::topToBottom, { 88 }, 1 << 0 },
        { Orientation::leftToRight, { 81, 88 }, 1 << 0 },
        { Orientation::leftToRight, { 11 }, 1 << 7 },
        { Orientation::leftToRight, { 55 }, 1 << 3 },
        { Orientation::rightToLeft, { 11, 18 }, 1 << 0 },
        { Orientation::rightToLeft, { 81 }, 1 << 7 },
        { Orientation::bottomToTop, { 19, 91, 98, 99 }, 0 }, // buttons, and no pad at all
        { Orientation::bottomToTop, { 89 }, 0xFF },          // clear all
    };

    for (const auto& c : cases)
    {
        startWithHeldPeaks();
        setParameter (ids::orientation, (float) c.orientation);
        MeterReset meterReset { audioProcessor, *dawSurface };

        for (const auto pad : c.pads)
            press (pad);

        EXPECT_EQ (meterReset.applyPresses (link->takePresses()), c.strips != 0) << "pads " << c.pads.front();
        EXPECT_EQ (clearedStrips(), c.strips) << "pads " << c.pads.front() << ", orientation " << (int) c.orientation;

        dawPort->close();
        dawPort.reset();
        dawSurface.reset();
        link.reset();
        ports.chooseLaunchpad ({});
    }
}

// The editor's preview names the upright column itself; in audio mode nothing reaches the DAW
// strips (the processor clears its own meters).
TEST_F (MeterResetTest, AColumnOfThePreviewClearsItsMeterInTheModeApplied)
{
    startWithHeldPeaks();
    MeterReset meterReset { audioProcessor, *dawSurface };

    meterReset.resetMeter (5);
    EXPECT_EQ (clearedStrips(), 1 << 5);

    meterReset.resetMeter (8);
    meterReset.resetMeter (-1);
    EXPECT_EQ (clearedStrips(), 1 << 5);

    audioProcessor.setDawMode (false);
    meterReset.resetMeter (2);
    meterReset.resetAllMeters();
    EXPECT_EQ (clearedStrips(), 1 << 5);

    audioProcessor.setDawMode (true);
    meterReset.resetAllMeters();
    EXPECT_EQ (clearedStrips(), 0xFF);
}
