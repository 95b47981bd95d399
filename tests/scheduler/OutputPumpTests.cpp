// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/OutputPump.h"
#include "tests/app/PartsFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace glow;
using namespace glow::test;

// Drives an OutputPump against an emulated Launchpad and checks what reaches the device. Each test
// calls start(), which opens the devices and then builds the pump on their link. Frames come
// either from the processor's LED queue through pumpAudio() or as a whole picture through
// pumpDaw(). The results are read from the device's message count, its pads and the counters of
// takeTraffic(), which reading sets back to zero.
class OutputPumpTest : public PartsFixture
{
protected:
    void TearDown() override
    {
        // The pump was built on *link, so it goes before the base class takes the devices down.
        pump.reset();
        PartsFixture::TearDown();
    }

    void start (bool withLaunchpad = true)
    {
        startDevices (withLaunchpad);
        pump = std::make_unique<OutputPump> (*link);
    }

    static Grid8x8 padsWith (int row, int col, std::uint8_t colour)
    {
        Grid8x8 pads {};
        pads[(size_t) row][(size_t) col] = colour;
        return pads;
    }

    std::unique_ptr<OutputPump> pump;
};
} // namespace

TEST_F (OutputPumpTest, ABacklogLeavesTwentyAPumpInOrder)
{
    start();
    const auto before = launchpad().getMessageCount();
    produceChangingFrames (45);

    // Running totals, not counts per pump: the 45 messages leave as 20, 20 and 5, and the fourth
    // pump finds nothing.
    for (const auto total : { 20, 40, 45, 45 })
    {
        pump->pumpAudio (processor().getLedOutput());
        EXPECT_EQ (launchpad().getMessageCount() - before, total);
    }

    EXPECT_EQ (pump->takeTraffic().audioSent, 45);
    EXPECT_EQ (pump->takeTraffic().audioSent, 0); // taken
}

TEST_F (OutputPumpTest, AFailedSendDropsTheQueueWithItsDepth)
{
    start();
    produceChangingFrames (3);

    // The very first send fails, so all three messages are still waiting when the depth is logged.
    launchpad().failSendsAfter (0);
    pump->pumpAudio (processor().getLedOutput());
    EXPECT_TRUE (hasLineContaining (log.take(), "in audio mode " + dash + " device may have disconnected (queue depth: 3)"));
    const auto traffic = pump->takeTraffic();
    EXPECT_EQ (traffic.audioQueued, 0);
    EXPECT_EQ (traffic.audioSent, 0);
}

// Without a Launchpad the processor's queue is left alone (it bounds itself) and the DAW picture's
// messages are dropped, not kept for later.
TEST_F (OutputPumpTest, NothingIsTakenOrKeptWithoutALaunchpad)
{
    start (false);
    produceChangingFrames (3);
    pump->pumpAudio (processor().getLedOutput());

    std::vector<MidiMsg> waiting;
    processor().getLedOutput().drain (waiting);
    EXPECT_EQ (waiting.size(), 3u);

    pump->pumpDaw (padsWith (7, 0, 0x7F));
    EXPECT_EQ (pump->takeTraffic().dawQueued, 0);
}

TEST_F (OutputPumpTest, TheDawPictureSendsOnlyWhatChangedAndBlanksOnlyWhatItLit)
{
    start();
    const auto before = launchpad().getMessageCount();

    pump->pumpDaw (padsWith (7, 0, 0x7F));
    pump->pumpDaw (padsWith (7, 0, 0x7F)); // unchanged: nothing sent
    EXPECT_EQ (launchpad().getMessageCount() - before, 1);
    EXPECT_NE (launchpad().getPad (7, 0), Color::Rgb {});

    pump->resendDawPads(); // every pad again, though nothing changed
    pump->pumpDaw (padsWith (7, 0, 0x7F));
    EXPECT_EQ (launchpad().getMessages().back().size(), 328u);

    pump->blankDawPads();
    EXPECT_EQ (launchpad().getPad (7, 0), Color::Rgb {});
    // One message for the first picture, one for the resend and one for the blanking; the
    // unchanged picture added none.
    EXPECT_EQ (launchpad().getMessageCount() - before, 3);

    pump->blankDawPads(); // nothing lit: nothing sent
    EXPECT_EQ (launchpad().getMessageCount() - before, 3);

    const auto traffic = pump->takeTraffic();
    EXPECT_EQ (traffic.dawSent, 2); // the blanking leaves outside the queue
    EXPECT_EQ (traffic.audioSent, 0);
}
