// SPDX-License-Identifier: GPL-3.0-or-later
// The output scheduler on emulated devices, without a window: a Launchpad link, a DAW port on a
// manual clock and a processor, wired as the window wires them. The timer never runs; every tick
// is a direct call, so the tests see exactly what each tick does.
#include "device/Orientation.h"
#include "log/Log.h"
#include "scheduler/Scheduler.h"
#include "tests/app/PartsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace glow;
using namespace glow::test;
using glow::Scheduler;

class SchedulerTest : public PartsFixture
{
protected:
    void TearDown() override
    {
        scheduler.reset();
        PartsFixture::TearDown();
    }

    // The takeover is left to the scheduler's ticks, as the window leaves it.
    void start (bool withLaunchpad)
    {
        const auto takenOver = openDevices (withLaunchpad);
        scheduler = std::make_unique<Scheduler> (*link, *dawPort, *dawSurface, audioProcessor, [this]
                                                 { return dawPortName; });

        if (takenOver)
            scheduler->repaintLaunchpad();

        audioProcessor.prepareToPlay (sampleRate, dueBlock);
    }

    // Starts with the Launchpad and lets the takeover finish.
    void startTakenOver()
    {
        start (true);
        tick (2);
        log.take();
    }

    void tick (int count = 1) override
    {
        for (int i = 0; i < count; ++i)
            scheduler->tick();
    }

    juce::String dawPortName; // as the editor saved it
    std::unique_ptr<Scheduler> scheduler;
};
} // namespace

//==============================================================================
// A takeover whose first message failed holds no tick back: the next one pumps at once.
TEST_F (SchedulerTest, AFailedTakeoverHoldsNoTickBack)
{
    launchpad().failSendsAfter (0);
    start (true);
    EXPECT_TRUE (hasLineContaining (log.take(), "reset send failed during takeover"));

    launchpad().failSendsAfter (-1);
    produceFrame (1.0f);
    tick();
    EXPECT_EQ (launchpad().getMessageCount(), 1);
    EXPECT_EQ (launchpad().getMessages()[0].size(), 328u);
}

// The DAW picture is built upright once a tick, handed on as it is (for the preview) and turned
// once for the device.
TEST_F (SchedulerTest, TheDawPictureIsUprightAndTheDeviceGetsItTurned)
{
    startTakenOver();
    dawPortName = VirtualMidiPorts::dawPortName;
    setParameter (ids::orientation, (float) Orientation::leftToRight);
    setParameter (ids::mode, 1.0f);
    tick();
    ASSERT_TRUE (dawPort->isOpen());

    fromDaw ({ 0xD0, 0x0C }); // strip 1 at level 12
    ports.waitUntilDelivered();
    tick();

    const auto upright = scheduler->getDawPicture();
    EXPECT_NE (upright[7][0], Color::off); // strip 1 rises from the bottom of the left column
    EXPECT_EQ (upright[7][1], Color::off);

    const auto pads = turned (upright, Orientation::leftToRight);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ (launchpad().getPad (row, col), Color::toRGB (pads[(size_t) row][(size_t) col])) << row << ", " << col;
}

// A tick says whether it found work, which keeps the timer at its full rate: frames to send, a
// takeover, a mode switch, DAW meters lit. An idle tick stands for the ticks' time that passed,
// so that the statistics windows keep their pace.
TEST_F (SchedulerTest, ATickSaysWhetherItFoundWorkAndIdleTicksKeepTheWindowsPace)
{
    start (true);
    EXPECT_TRUE (scheduler->tick()); // the takeover's deferred body
    EXPECT_TRUE (scheduler->tick());
    EXPECT_FALSE (scheduler->tick()); // nothing queued
    produceChangingFrames (1);
    EXPECT_TRUE (scheduler->tick());
    EXPECT_FALSE (scheduler->tick());

    setParameter (ids::mode, 1.0f);
    EXPECT_TRUE (scheduler->tick());  // the switch
    EXPECT_FALSE (scheduler->tick()); // no DAW: the DAW picture is dark
    setParameter (ids::mode, 0.0f);
    EXPECT_TRUE (scheduler->tick());
    log.take();

    int windowsEnded = 0;
    scheduler->setTickListener ([&] (int, bool statisticsWindowEnded)
                                { windowsEnded += statisticsWindowEnded ? 1 : 0; });
    const auto idleTicksPerWindow = Scheduler::statisticsTicks * Scheduler::idleTickHz / Scheduler::tickHz;
    for (int i = 0; i < 3 * idleTicksPerWindow; ++i)
        scheduler->tick (Scheduler::tickHz / Scheduler::idleTickHz);
    EXPECT_EQ (windowsEnded, 3);
}

// After the shutdown nothing runs, not even a tick that the timer had already queued.
TEST_F (SchedulerTest, NothingRunsAfterShutDown)
{
    startTakenOver();
    produceFrame (1.0f);
    const auto sent = launchpad().getMessageCount();
    scheduler->shutDown();
    tick (Scheduler::statisticsTicks);
    EXPECT_EQ (launchpad().getMessageCount(), sent);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (SchedulerTest, TheTickListenerHearsEveryTickAndEachWindowsEnd)
{
    startTakenOver();
    int ticks = 0;
    int windowsEnded = 0;
    scheduler->setTickListener ([&] (int elapsedTicks, bool statisticsWindowEnded)
                                {
                                    EXPECT_EQ (elapsedTicks, 1);
                                    ++ticks;
                                    windowsEnded += statisticsWindowEnded ? 1 : 0; });

    tick (2 * Scheduler::statisticsTicks);
    EXPECT_EQ (ticks, 2 * Scheduler::statisticsTicks);
    EXPECT_EQ (windowsEnded, 2);

    scheduler->shutDown();
    tick();
    EXPECT_EQ (ticks, 2 * Scheduler::statisticsTicks);
}

//==============================================================================
// The DAW strips take the "Peak Hold" and "Clip" parameters on each tick, and a pad pressed on the
// device clears the strip under it, in the orientation shown.
TEST_F (SchedulerTest, DawStripsHoldTheirPeakUntilTheirPadIsPressed)
{
    startTakenOver();
    dawPortName = VirtualMidiPorts::dawPortName;
    setParameter (ids::mode, 1.0f);
    setParameter (ids::peakHold, (float) PeakHold::untilCleared);
    setParameter (ids::clip, (float) ClipMode::latch);
    setParameter (ids::orientation, (float) Orientation::topToBottom);
    tick();
    ASSERT_TRUE (dawPort->isOpen());

    fromDaw ({ 0xD0, 0x0C }); // strip 1 at 12
    fromDaw ({ 0xD0, 0x1E }); // strip 2 overloaded, and cleared before the next tick
    fromDaw ({ 0xD0, 0x1F });
    ports.waitUntilDelivered();
    tick();
    advanceClock (5000.0);
    fromDaw ({ 0xD0, 0x01 }); // both at level 1, five seconds later
    fromDaw ({ 0xD0, 0x11 });
    ports.waitUntilDelivered();
    tick();

    auto upright = scheduler->getDawPicture();
    EXPECT_EQ (upright[0][0], 0x1F) << "strip 1's peak is held";
    EXPECT_EQ (upright[0][1], 0x1F) << "strip 2's overload is latched";

    // Top to bottom: strip 1 is the right-hand column, strip 2 the one left of it.
    ports.pressOnLaunchpad (48, true);
    ports.waitUntilDelivered();
    tick();
    upright = scheduler->getDawPicture();
    EXPECT_EQ (upright[0][0], Color::off);
    EXPECT_EQ (upright[0][1], 0x1F);

    ports.pressOnLaunchpad (PadPresses::resetAllController, true);
    ports.waitUntilDelivered();
    tick();
    EXPECT_EQ (scheduler->getDawPicture()[0][1], Color::off);

    dawPort->close();
}

// A flood of presses (a thousand a second for ten seconds, across the grid and the clear-all
// button) while the DAW meters move: after every tick the pads show exactly the picture of that
// tick, so no LED update is lost, and nothing is logged per press.
TEST_F (SchedulerTest, AFloodOfPressesLosesNoLedUpdate)
{
    startTakenOver();
    dawPortName = VirtualMidiPorts::dawPortName;
    setParameter (ids::mode, 1.0f);
    setParameter (ids::peakHold, (float) PeakHold::untilCleared);
    setParameter (ids::clip, (float) ClipMode::latch);
    tick();
    ASSERT_TRUE (dawPort->isOpen());
    log.take();

    std::atomic<bool> flooding { true };
    std::thread flood ([&]
                       {
                           for (int i = 0; i < 10000 && flooding.load(); ++i)
                           {
                               const auto number = i % 65 == 64 ? PadPresses::resetAllController : XYLayout::note (i % 64 / 8, i % 8);
                               ports.pressOnLaunchpad (number, true);
                               ports.pressOnLaunchpad (number, false);
                           } });

    auto mismatches = 0;

    for (int t = 0; t < 1200; ++t)
    {
        const auto strip = t % 8;
        fromDaw ({ 0xD0, strip * 16 + (t / 8) % 13 });
        fromDaw ({ 0xD0, strip * 16 + (t % 5 == 0 ? 14 : 15) });
        ports.waitUntilDelivered();
        advanceClock (1000.0 / Scheduler::tickHz);
        tick();

        const auto pads = scheduler->getDawPicture();

        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                mismatches += launchpad().getPad (row, col) == Color::toRGB (pads[(size_t) row][(size_t) col]) ? 0 : 1;
    }

    flooding = false;
    flood.join();
    EXPECT_EQ (mismatches, 0);
    EXPECT_TRUE (launchpad().getErrors().isEmpty());
    EXPECT_EQ (countLinesContaining (log.take(), "Launchpad"), 0);
    dawPort->close();
}
