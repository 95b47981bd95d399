// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuStrip.h"
#include "tests/daw/StripCells.h"

#include <gtest/gtest.h>

#include <utility>

using namespace glow;
using glow::test::darkStrip;
using glow::test::Strip;
using glow::test::stripForCode;

//==============================================================================
TEST (McuStrip, TopRowForCode)
{
    // Row 0 is the top pad and 8 lies past the bottom one, meaning that nothing is lit. Thirteen
    // levels share eight rows, so codes 7, 8 and 9 all end at row 2. Codes 14, 15 and 255 are no
    // levels and give the same answer as code 0.
    const std::pair<int, int> cases[] = { { 0, 8 }, { 1, 7 }, { 2, 6 }, { 3, 5 }, { 4, 4 }, { 5, 3 }, { 6, 3 }, { 7, 2 }, { 8, 2 }, { 9, 2 }, { 10, 1 }, { 11, 1 }, { 12, 0 }, { 13, 0 }, { 14, 8 }, { 15, 8 }, { 255, 8 } };

    for (const auto& [code, row] : cases)
        EXPECT_EQ (McuStrip::topRowForCode ((std::uint8_t) code), row) << code;
}

TEST (McuStrip, DisplayLevelRoundsToTheNearestCode)
{
    // The values sit on both sides of a half. A half goes up: 4.5 becomes 5 and 12.5 becomes 13,
    // where rounding halves to even would give 4 and 12.
    const std::pair<double, Strip> cases[] = {
        { 0.49, darkStrip },
        { 0.5, stripForCode[1] },
        { 1.49, stripForCode[1] },
        { 4.5, stripForCode[5] },
        { 12.49, stripForCode[12] },
        { 12.5, stripForCode[13] },
    };

    for (const auto& [display, strip] : cases)
        EXPECT_EQ (McuStrip::paint (display, false, false, {}), strip) << display;
}

TEST (McuStrip, ClipAndArmMarks)
{
    struct Case
    {
        const char* name;
        double display;
        bool clip, armed;
        Strip strip;
    };

    // Strips are listed from the top pad to the bottom one. Clip turns the top pad to 0x1F and
    // arming does so to the bottom pad, each replacing what the level put there. Clip needs a lit
    // meter, while the arm mark shows on a dark one too.
    const Case cases[] = {
        { "clip with code 4", 4.0, true, false, { 0x1F, 0x00, 0x00, 0x00, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "clip replaces the dim top pad of code 12", 12.0, true, false, { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "clip on a dark meter is not shown", 0.0, true, false, darkStrip },
        { "armed keeps level and clip", 9.0, true, true, { 0x1F, 0x00, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x1F } },
        { "armed at code 13 with clip: red at both ends", 13.0, true, true, { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x1F } },
        { "armed at code 1: the only lit pad is red", 1.0, false, true, { 0, 0, 0, 0, 0, 0, 0, 0x1F } },
        { "armed and silent", 0.0, false, true, { 0, 0, 0, 0, 0, 0, 0, 0x1F } },
        { "armed and silent with clip", 0.0, true, true, { 0, 0, 0, 0, 0, 0, 0, 0x1F } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (McuStrip::paint (c.display, c.clip, c.armed, {}), c.strip) << c.name;
}

//==============================================================================
TEST (McuStrip, PeakPadAndLatchedOverloadMarks)
{
    struct Case
    {
        const char* name;
        double display;
        bool overload, armed;
        // The peak comes first, on the same scale as display, then whether an overload is latched.
        McuStrip::Marks marks;
        Strip strip;
    };

    // A peak lights one pad, the top row of its code: 9.0 lands on row 2 and 5.0 on row 3. It
    // shows only above the lit part. Unlike the clip flag, a latched overload shows on a dark
    // meter too.
    const Case cases[] = {
        { "no marks: today's strip", 4.0, false, false, {}, stripForCode[4] },
        { "peak above the level", 4.0, false, false, { 9.0, false }, { 0x00, 0x00, 0x1F, 0x00, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "peak at the top code", 4.0, false, false, { 13.0, false }, { 0x1F, 0x00, 0x00, 0x00, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "peak where the level is: the lit colour wins", 9.0, false, false, { 9.0, false }, stripForCode[9] },
        { "peak below the level is inside it", 9.0, false, false, { 3.0, false }, stripForCode[9] },
        { "peak over a dark meter", 0.0, false, false, { 5.0, false }, { 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00 } },
        { "peak below half a code is none", 0.0, false, false, { 0.49, false }, darkStrip },
        { "latched overload over a dark meter", 0.0, false, false, { 0.0, true }, { 0x1F, 0, 0, 0, 0, 0, 0, 0 } },
        { "latched overload with code 4", 4.0, false, false, { 4.0, true }, { 0x1F, 0x00, 0x00, 0x00, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "armed keeps its pad under a peak and a latch", 1.0, false, true, { 2.0, true }, { 0x1F, 0, 0, 0, 0, 0, 0x1F, 0x1F } },
    };

    // The overload flag is false in each row here, so a red top pad comes from the marks alone.
    for (const auto& c : cases)
        EXPECT_EQ (McuStrip::paint (c.display, c.overload, c.armed, c.marks), c.strip) << c.name;
}
