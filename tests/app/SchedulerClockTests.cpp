// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduler's tick: on the message thread, and never after stop, not even when already posted.
#include "app/SchedulerClock.h"

#include <gtest/gtest.h>

#include <thread>

// The app is built without modal loops, so MessageManager::runDispatchLoopUntil does not exist;
// the tests dispatch through the function the framework's own loop calls on Linux.
namespace juce
{
#if JUCE_MAJOR_VERSION >= 8
namespace detail
{
#endif
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#if JUCE_MAJOR_VERSION >= 8
} // namespace detail
using detail::dispatchNextMessageOnSystemQueue;
#endif
} // namespace juce

namespace
{
// Dispatches what arrives until done() holds or the time is up.
void dispatchUntil (const std::function<bool()>& done, juce::uint32 ms = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + ms;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void dispatchFor (juce::uint32 ms)
{
    dispatchUntil ([] { return false; }, ms);
}
} // namespace

TEST (SchedulerClock, TicksOnTheMessageThreadUntilStopped)
{
    int ticks = 0;
    bool allOnMessageThread = true;
    SchedulerClock clock ([&]
                          {
                              ++ticks;
                              allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
                          });
    clock.start (1);
    EXPECT_TRUE (clock.isRunning());
    dispatchUntil ([&] { return ticks >= 5; }); // generous: this waits for ticks, it does not time them
    EXPECT_GE (ticks, 5);
    EXPECT_TRUE (allOnMessageThread);

    clock.stop();
    EXPECT_FALSE (clock.isRunning());
    const auto atStop = ticks;
    dispatchFor (30);
    EXPECT_EQ (ticks, atStop);
}

TEST (SchedulerClock, ATickPostedBeforeStopDoesNotRun)
{
    int ticks = 0;
    SchedulerClock clock ([&] { ++ticks; });
    clock.start (1);
    // The message thread does not dispatch meanwhile, so a tick is posted and waits.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    clock.stop();
    dispatchFor (30);
    EXPECT_EQ (ticks, 0);
}

TEST (SchedulerClock, ABusyMessageThreadGetsOneTickNotABurst)
{
    int ticks = 0;
    SchedulerClock clock ([&] { ++ticks; });
    clock.start (1);
    // 50 periods pass while the message thread is busy: one tick waits for it, not 50. In the
    // next 5 ms a few more arrive, one per period.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    dispatchFor (5);
    clock.stop();
    EXPECT_GE (ticks, 1);
    EXPECT_LT (ticks, 25);
}
