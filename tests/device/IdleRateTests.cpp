// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/IdleRate.h"

#include <gtest/gtest.h>

using namespace glow;

// One pace through a day of its life: runs with and without work, runs that stand for several
// ticks while idling, and the run that finds work again. 60 runs a second, 10 while idling, after
// 60 ticks' time without work.
TEST (IdleRate, IdlesAfterTheTicksTimeWithoutWorkAndWakesOnWork)
{
    struct Step
    {
        const char* what;
        bool hadWork;
        int elapsedTicks;
        int repeat;
        bool changedOnLast;
        bool idlingAfter;
    };
    const Step steps[] = {
        { "work at the full pace", true, 1, 5, false, false },
        { "59 ticks without work", false, 1, 59, false, false },
        { "work again counts from zero", true, 1, 1, false, false },
        { "59 ticks without work once more", false, 1, 59, false, false },
        { "the 60th tick idles", false, 1, 1, true, true },
        { "idle runs stand for several ticks", false, 6, 100, false, true },
        { "the first run with work wakes it", true, 6, 1, true, false },
        { "ticks that stand for several reach the idle time sooner", false, 30, 1, false, false },
        { "the second of them is 60 ticks' time", false, 30, 1, true, true },
        { "a run that stands for more than the idle time", true, 1, 1, true, false },
        { "idles at once", false, 120, 1, true, true },
    };

    IdleRate pace { 60, 10, 60 };
    EXPECT_FALSE (pace.isIdling());

    for (const auto& step : steps)
    {
        bool changed = false;
        for (int i = 0; i < step.repeat; ++i)
            changed = pace.follow (step.hadWork, step.elapsedTicks);

        EXPECT_EQ (changed, step.changedOnLast) << step.what;
        EXPECT_EQ (pace.isIdling(), step.idlingAfter) << step.what;
        EXPECT_EQ (pace.getHz(), step.idlingAfter ? 10 : 60) << step.what;
        EXPECT_EQ (pace.getTicksPerRun(), step.idlingAfter ? 6 : 1) << step.what;
    }
}

// The count of ticks without work stops at the idle time: months of idling never wrap it round
// into the full pace.
TEST (IdleRate, AnIdlePaceLastsForever)
{
    IdleRate pace { 120, 20, 120 };

    for (int i = 0; i < 512; ++i) // 2^33 ticks' time, more than an int counts
        pace.follow (false, 1 << 24);

    EXPECT_TRUE (pace.isIdling());
    EXPECT_TRUE (pace.follow (true));
    EXPECT_FALSE (pace.isIdling());
}
