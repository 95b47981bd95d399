// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/ModeSwitch.h"
#include "tests/app/PartsFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace glow;
using namespace glow::test;

class ModeSwitchTest : public PartsFixture
{
protected:
    void TearDown() override
    {
        modeSwitch.reset();
        pump.reset();
        PartsFixture::TearDown();
    }

    void start()
    {
        startDevices (true);
        pump = std::make_unique<OutputPump> (*link);
        modeSwitch = std::make_unique<ModeSwitch> (*dawPort, *pump, processor(), [this]
                                                   { return dawPortName; });
    }

    // Follows the mode for a second of ticks, the check due on the last one.
    void followASecond()
    {
        for (int tick = 1; tick < 120; ++tick)
            modeSwitch->follow (false);
        modeSwitch->follow (true);
    }

    juce::String dawPortName; // as the editor saved it
    std::unique_ptr<OutputPump> pump;
    std::unique_ptr<ModeSwitch> modeSwitch;
};
} // namespace

// Each switch logs and leaves nothing of the mode it leaves on the pads.
TEST_F (ModeSwitchTest, SwitchesFollowTheModeParameter)
{
    start();
    produceFrame (1.0f);
    pump->pumpAudio (processor().getLedOutput());
    ASSERT_NE (launchpad().getPad (7, 3), Color::Rgb {});

    setParameter (ids::mode, 1.0f);
    modeSwitch->follow (false);
    EXPECT_TRUE (hasLineContaining (log.take(), "MODE SWITCH " + arrow + " DAW"));
    EXPECT_TRUE (modeSwitch->isDawMode());
    EXPECT_TRUE (processor().isDawMode());
    pump->pumpDaw ({}); // the blank DAW picture repaints every pad
    EXPECT_EQ (launchpad().getPad (7, 3), Color::Rgb {});

    Grid8x8 lit {};
    lit[7][0] = 0x7F;
    pump->pumpDaw (lit);
    ASSERT_NE (launchpad().getPad (7, 0), Color::Rgb {});

    setParameter (ids::mode, 0.0f);
    modeSwitch->follow (false);
    EXPECT_TRUE (hasLineContaining (log.take(), "MODE SWITCH " + arrow + " Audio"));
    EXPECT_FALSE (modeSwitch->isDawMode());
    EXPECT_EQ (launchpad().getPad (7, 0), Color::Rgb {}); // blanked at once

    produceFrame (1.0f); // the forced refresh repaints the audio meter in full
    pump->pumpAudio (processor().getLedOutput());
    EXPECT_EQ (launchpad().getMessages().back().size(), 328u);
}

// An opening closes the port open first; no name closes it and opens nothing.
TEST_F (ModeSwitchTest, OpeningTheDawPortClosesTheOneOpenFirst)
{
    start();
    modeSwitch->openDawPort ({});
    EXPECT_TRUE (log.take().isEmpty()) << "nothing was open, nothing is opened";

    modeSwitch->openDawPort (VirtualMidiPorts::dawPortName);
    EXPECT_TRUE (dawPort->isOpen());
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU input opened: Glowstack Virtual DAW"));

    modeSwitch->openDawPort ("No such port");
    EXPECT_FALSE (dawPort->isOpen());
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "MCU port closed: Glowstack Virtual DAW", "MCU port not found: No such port" }));

    modeSwitch->openDawPort (VirtualMidiPorts::dawPortName);
    modeSwitch->openDawPort ({});
    EXPECT_FALSE (dawPort->isOpen());
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU port closed: Glowstack Virtual DAW"));
}

// A port that failed is tried again once a check window, not on every tick, and reported once; a
// port the user has just chosen is opened at once.
TEST_F (ModeSwitchTest, AMissingDawPortIsRetriedAtEachCheckAndReportedOnce)
{
    start();
    dawPortName = VirtualMidiPorts::dawPortName;
    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);

    setParameter (ids::mode, 1.0f);
    const auto listingsBefore = ports.getListingCount();
    for (int second = 0; second < 10; ++second)
        followASecond();
    EXPECT_LE (ports.getListingCount() - listingsBefore, 11); // the switch's opening, then once a second
    const auto lines = log.take();
    EXPECT_TRUE (hasLinesInOrder (lines, { "MODE SWITCH " + arrow + " DAW", "MCU port not found: Glowstack Virtual DAW" }));
    EXPECT_EQ (countLinesContaining (lines, "MCU port not found"), 1) << "reported once, not on every retry";
    EXPECT_TRUE (processor().isDawMode()); // all along: nothing queues up for the audio meter

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, true);
    modeSwitch->follow (false);
    EXPECT_FALSE (dawPort->isOpen());
    modeSwitch->follow (true);
    EXPECT_TRUE (dawPort->isOpen());
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU input opened: Glowstack Virtual DAW"));

    // Another choice replaces the open port on the next tick, check or not; "none" closes it.
    dawPortName = "Another";
    modeSwitch->follow (false);
    EXPECT_FALSE (dawPort->isOpen());
    EXPECT_TRUE (hasLineContaining (log.take(), "WARNING: MCU port not found: Another"));
    dawPortName = VirtualMidiPorts::dawPortName;
    modeSwitch->follow (false);
    EXPECT_TRUE (dawPort->isOpen());
    dawPortName = {};
    modeSwitch->follow (false);
    EXPECT_FALSE (dawPort->isOpen());
    followASecond();
    EXPECT_FALSE (dawPort->isOpen());
}

// A port that vanished while open never delivers again: it is closed at the next check and
// reopened at a check once it is back.
TEST_F (ModeSwitchTest, AVanishedPortIsClosedAndReopenedAtTheChecks)
{
    start();
    dawPortName = VirtualMidiPorts::dawPortName;
    setParameter (ids::mode, 1.0f);
    modeSwitch->follow (false);
    ASSERT_TRUE (dawPort->isOpen());

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);
    modeSwitch->follow (false);
    EXPECT_TRUE (dawPort->isOpen());
    modeSwitch->follow (true);
    EXPECT_FALSE (dawPort->isOpen());
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU port closed: Glowstack Virtual DAW"));

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, true);
    followASecond();
    EXPECT_TRUE (dawPort->isOpen());
}
