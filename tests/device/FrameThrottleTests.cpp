// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/FrameThrottle.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

using namespace glow;

// Checks that FrameThrottle keeps its rate within 1 to 120 Hz and grants updates by counting
// samples, carrying the remainder from block to block.
TEST (FrameThrottle, RateIsClamped)
{
    struct Case
    {
        float hz, stored;
    };
    const Case cases[] = {
        { 60.0f, 60.0f },
        { 500.0f, 120.0f },
        { 0.0f, 1.0f },
        { -5.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { std::numeric_limits<float>::infinity(), 120.0f },
    };

    for (const auto& c : cases)
    {
        FrameThrottle throttle;
        throttle.setRateHz (c.hz);
        EXPECT_EQ (throttle.getRateHz(), c.stored) << "rate " << c.hz;
    }
}

TEST (FrameThrottle, GrantsSixtyPassesASecond)
{
    FrameThrottle throttle;
    throttle.setRateHz (60.0f);

    // A pass is due every 48000 / 60 = 800 samples. After two blocks 1024 have gone by, so one is
    // granted and 224 carry over; the third block makes 736, which is too few.
    const bool expected[] = { false, true, false, true, true, false, true, true, false, true };

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (throttle.shouldUpdate (48000.0, 512), expected[i]) << "block " << i;

    // 800 samples a pass at 48 kHz: one sample short is not yet due.
    FrameThrottle fresh;
    fresh.setRateHz (60.0f);
    EXPECT_FALSE (fresh.shouldUpdate (48000.0, 799));
    EXPECT_TRUE (fresh.shouldUpdate (48000.0, 1));

    int granted = 0;
    // A thousand blocks of 480 samples are ten seconds, hence about 600 passes.
    for (int block = 0; block < 48000 * 10 / 480; ++block)
        granted += throttle.shouldUpdate (48000.0, 480) ? 1 : 0;

    EXPECT_NEAR (granted, 600, 1);
}
