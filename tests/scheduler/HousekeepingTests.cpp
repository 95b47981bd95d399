// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/Log.h"
#include "scheduler/Housekeeping.h"
#include "settings/SettingsFolder.h"
#include "tests/app/PartsFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace glow;
using namespace glow::test;

class HousekeepingTest : public PartsFixture
{
protected:
    // Takes down in the reverse order of start(): housekeeping was built on the pump and the pump
    // on the link, so both go before the base fixture's own teardown.
    void TearDown() override
    {
        housekeeping.reset();
        pump.reset();
        PartsFixture::TearDown();
    }

    void start()
    {
        // Has to come first, as the lines below dereference link and dawPort.
        startDevices (true);
        pump = std::make_unique<OutputPump> (*link);
        housekeeping = std::make_unique<Housekeeping> (*dawPort, *pump);
    }

    // Ticks until a window ends; how many ticks that took.
    int ticksToWindowEnd()
    {
        // Bounded at ten windows, so a tick() that never reports an end yields -1 and a failed
        // comparison, not an endless loop. The tick that ends the window is counted too.
        for (int ticks = 1; ticks <= 10 * Housekeeping::statisticsTicks; ++ticks)
            if (housekeeping->tick())
                return ticks;

        return -1;
    }

    std::unique_ptr<OutputPump> pump;
    std::unique_ptr<Housekeeping> housekeeping;
};
} // namespace

TEST_F (HousekeepingTest, AWindowWritesItsTrafficOnlyWhenSomethingMoved)
{
    start();
    EXPECT_EQ (ticksToWindowEnd(), Housekeeping::statisticsTicks);
    EXPECT_TRUE (log.take().isEmpty());

    dawPort->open (VirtualMidiPorts::dawPortName);
    fromDaw ({ 0xD0, 0x3C });
    fromDaw ({ 0xD0, 0x3B });
    fromDaw ({ 0xD0, 0x3A });
    // All three messages must arrive before the port closes, or "in=3" below would not hold.
    ports.waitUntilDelivered();
    dawPort->close();
    produceChangingFrames (5);
    pump->pumpAudio (processor().getLedOutput());
    // Discards what the setup logged, because the next check compares the entire log with a single
    // RATE line.
    log.take();

    EXPECT_EQ (ticksToWindowEnd(), Housekeeping::statisticsTicks);
    EXPECT_EQ (log.take(), juce::StringArray ("RATE in=3 audio=5 mcu=0 mcu_queue=0 audio_queue=0"));

    EXPECT_EQ (ticksToWindowEnd(), Housekeeping::statisticsTicks); // counted afresh
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (HousekeepingTest, TheLogIsTrimmedEverySixtyWindows)
{
    start();

    auto logFile = standaloneLogFile();
    logFile.getParentDirectory().createDirectory();
    // 20000 lines of 36 to 40 bytes, 788890 in all.
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "12:00:00.000  line " + std::to_string (i) + " of a long log\r\n";
    logFile.replaceWithData (big.data(), big.size());
    ASSERT_GT (logFile.getSize(), Housekeeping::trimmedLogBytes);

    // Stops one window short of the trim, so the file must still be oversized here.
    for (int window = 1; window < Housekeeping::trimWindows; ++window)
        ticksToWindowEnd();
    EXPECT_GT (logFile.getSize(), Housekeeping::trimmedLogBytes);

    ticksToWindowEnd();
    EXPECT_LE (logFile.getSize(), Housekeeping::trimmedLogBytes);
    EXPECT_TRUE (logFile.loadFileAsString().endsWith ("line 19999 of a long log\r\n"));
}
