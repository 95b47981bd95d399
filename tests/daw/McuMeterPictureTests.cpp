// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeterPicture.h"
#include "device/Orientation.h"
#include "tests/AllocationCounter.h"
#include "tests/daw/StripCells.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

using namespace glow;
using glow::test::ScopedAllocationCounter;

namespace
{
using glow::test::darkStrip;
using glow::test::Strip;
using glow::test::stripForCode;

constexpr double startMs = 1000.0;
constexpr double tickMs = 1000.0 / 120.0;

Grid8x8 filledGrid (std::uint8_t colour)
{
    Grid8x8 grid {};

    for (auto& row : grid)
        row.fill (colour);

    return grid;
}

// Column n of an upright picture, from the top (the loud end) down.
Strip columnOf (const Grid8x8& picture, int column)
{
    Strip strip {};

    for (size_t row = 0; row < 8; ++row)
        strip[row] = picture[row][(size_t) column];

    return strip;
}

void sendMeter (McuMeters& meters, int strip, int code, double nowMs)
{
    meters.process (juce::MidiMessage::channelPressureChange (1, strip * 16 + code), nowMs);
}

void arm (McuMeters& meters, int strip, double nowMs)
{
    meters.process (juce::MidiMessage::noteOn (1, strip, (std::uint8_t) 127), nowMs);
}
} // namespace

TEST (McuMeterPicture, TheProductionClockMarksTheDawConnected)
{
    McuMeters meters;
    McuMeterPicture picture;
    meters.process (juce::MidiMessage::channelPressureChange (1, 0x0C), juce::Time::getMillisecondCounterHiRes());

    EXPECT_EQ (picture.paint (meters, juce::Time::getMillisecondCounterHiRes())[0][0], 0x18);
}

//==============================================================================
// Every code, with and without each mark, in the bytes the pads have always been sent: the
// colour scheme must not change a single one.
TEST (McuMeterPicture, StripForEveryCodeAndMark)
{
    const auto scheme = ColorScheme::classic();

    for (size_t code = 0; code < stripForCode.size(); ++code)
    {
        for (const auto overload : { false, true })
        {
            for (const auto armed : { false, true })
            {
                McuMeters meters;
                McuMeterPicture picture;
                sendMeter (meters, 4, (int) code, startMs);

                if (overload)
                    sendMeter (meters, 4, 14, startMs);

                if (armed)
                    arm (meters, 4, startMs);

                auto expected = stripForCode[code];

                if (overload && code > 0)
                    expected[0] = 0x1F;

                if (armed)
                    expected[7] = 0x1F;

                const auto painted = picture.paint (meters, startMs);
                EXPECT_EQ (columnOf (painted, 4), expected) << "code " << code << (overload ? " overload" : "") << (armed ? " armed" : "");
                EXPECT_EQ (McuStrip::paint ((double) code, overload, armed, {}), expected) << "code " << code;

                for (const auto column : { 0, 3, 5, 7 })
                    EXPECT_EQ (columnOf (painted, column), darkStrip) << "code " << code << ", column " << column;
            }
        }

        // Below its top pad a meter shows the scheme's colours as they are.
        const auto top = McuStrip::topRowForCode ((std::uint8_t) code);

        for (auto position = (size_t) top + 1; position < 8; ++position)
            EXPECT_EQ (stripForCode[code][position], scheme.rowColors[position]) << "code " << code;
    }
}

//==============================================================================
TEST (McuMeterPicture, ConnectedUpToThreeSecondsAfterTheLastMeterMessage)
{
    struct Case
    {
        const char* name;
        double lastMessageMs; // 0: none ever arrived
        double nowMs;
        bool connected;
    };

    const Case cases[] = {
        { "no meter message ever", 0.0, 5000.0, false },
        { "only a record-arm note", 0.0, startMs, false },
        { "just arrived", startMs, startMs, true },
        { "exactly 3000 ms", startMs, startMs + 3000.0, true },
        { "3001 ms", startMs, startMs + 3001.0, false },
    };

    for (const auto& c : cases)
    {
        McuMeters meters;
        McuMeterPicture picture;

        // Strip 8 is armed, so a painted picture shows its red quiet-end pad whatever its level
        // has decayed to.
        arm (meters, 7, startMs);

        if (c.lastMessageMs > 0.0)
            sendMeter (meters, 0, 13, c.lastMessageMs);

        const auto painted = picture.paint (meters, c.nowMs);
        EXPECT_EQ (painted[7][7], c.connected ? 0x1F : Color::off) << c.name;

        if (! c.connected)
        {
            EXPECT_EQ (painted, filledGrid (Color::off)) << c.name;
        }
    }
}

TEST (McuMeterPicture, SilenceDarkensThePictureAndKeepsTheDisplayLevels)
{
    McuMeters meters;
    McuMeterPicture picture;
    sendMeter (meters, 0, 13, startMs);
    sendMeter (meters, 2, 4, startMs);
    sendMeter (meters, 2, 14, startMs);
    arm (meters, 5, startMs);

    const auto shown = picture.paint (meters, startMs);
    EXPECT_EQ (columnOf (shown, 0), stripForCode[13]);
    EXPECT_EQ (columnOf (shown, 5), (Strip { 0, 0, 0, 0, 0, 0, 0, 0x1F }));

    EXPECT_EQ (picture.paint (meters, startMs + 3001.0), filledGrid (Color::off));
    EXPECT_EQ (picture.getStrip (0).getDisplayLevel(), 13.0);
    EXPECT_EQ (picture.getStrip (2).getDisplayLevel(), 4.0);
}

TEST (McuMeterPicture, RisesAtOnceAndFallsToDarkInAboutATenthOfASecond)
{
    McuMeters meters;
    McuMeterPicture picture;
    auto now = startMs;

    sendMeter (meters, 0, 12, now);
    picture.paint (meters, now);
    EXPECT_EQ (picture.getStrip (0).getDisplayLevel(), 12.0);

    sendMeter (meters, 0, 0, now);
    int ticks = 0;
    auto shown = stripForCode[12];

    while (shown != darkStrip && ticks < 1000)
    {
        now += tickMs;
        shown = columnOf (picture.paint (meters, now), 0);
        ++ticks;

        if (ticks == 1)
        {
            EXPECT_EQ (shown, stripForCode[11]);
        }
    }

    EXPECT_EQ (ticks, 12); // 100 ms at 120 ticks a second
    EXPECT_NEAR (picture.getStrip (0).getDisplayLevel(), 0.0, 1.0e-9);

    // Back up again in a single tick, to the new code as it stands one tick after it arrived.
    sendMeter (meters, 0, 9, now);
    picture.paint (meters, now + tickMs);
    EXPECT_NEAR (picture.getStrip (0).getDisplayLevel(), 9.0, 1.0e-3);
}

TEST (McuMeterPicture, FirstTickAfterSilenceAppliesTheWholeFall)
{
    McuMeters meters;
    McuMeterPicture picture;

    sendMeter (meters, 0, 12, startMs);
    picture.paint (meters, startMs);
    picture.paint (meters, startMs + 5000.0);
    EXPECT_EQ (picture.getStrip (0).getDisplayLevel(), 12.0);

    sendMeter (meters, 0, 6, startMs + 6000.0);
    picture.paint (meters, startMs + 6000.0);
    EXPECT_EQ (picture.getStrip (0).getDisplayLevel(), 6.0);
}

TEST (McuMeterPicture, StripsAreUprightColumnsAndTurnedAsAWhole)
{
    // Channel 1 at code 4 lights its four quiet-end pads: 7F 7F 6F 5F from the edge the meter
    // starts at. Channel 2 is armed: one red pad at that edge. Everything else is dark.
    const Strip channel1 { 0x7F, 0x7F, 0x6F, 0x5F, 0x00, 0x00, 0x00, 0x00 }; // from the start edge
    const Strip channel2 { 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };

    struct Case
    {
        Orientation orientation;
        bool columns;           // each channel is a column (otherwise a row)
        int line1, line2;       // the column or row of channels 1 and 2
        bool startsAtHighIndex; // the meter starts at row 7 or column 7
    };

    const Case cases[] = {
        { Orientation::bottomToTop, true, 0, 1, true },
        { Orientation::topToBottom, true, 7, 6, false },
        { Orientation::leftToRight, false, 0, 1, false },
        { Orientation::rightToLeft, false, 7, 6, true },
    };

    McuMeters meters;
    McuMeterPicture picture;
    sendMeter (meters, 0, 4, startMs);
    arm (meters, 1, startMs);
    const auto upright = picture.paint (meters, startMs);

    for (const auto& c : cases)
    {
        auto expected = filledGrid (Color::off);

        for (int i = 0; i < 8; ++i)
        {
            const auto along = (size_t) (c.startsAtHighIndex ? 7 - i : i);
            auto& cell1 = c.columns ? expected[along][(size_t) c.line1] : expected[(size_t) c.line1][along];
            auto& cell2 = c.columns ? expected[along][(size_t) c.line2] : expected[(size_t) c.line2][along];
            cell1 = channel1[(size_t) i];
            cell2 = channel2[(size_t) i];
        }

        EXPECT_EQ (turned (upright, c.orientation), expected) << "orientation " << (int) c.orientation;
    }
}

//==============================================================================
TEST (McuMeterPicture, PaintingNeverAllocates)
{
    McuMeters meters;
    McuMeterPicture picture;
    sendMeter (meters, 3, 12, startMs);
    sendMeter (meters, 3, 14, startMs);
    arm (meters, 2, startMs);
    long allocations = 0;
    Grid8x8 painted {};

    {
        ScopedAllocationCounter counter;

        for (auto now = startMs; now < startMs + 500.0; now += tickMs)
            painted = picture.paint (meters, now);

        picture.paint (meters, juce::Time::getMillisecondCounterHiRes()); // the production clock
        picture.paint (meters, 1.0e9);                                    // silent
        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (painted[7][2], 0x1F);
}

//==============================================================================
TEST (McuMeterPicture, ReceivedCodesHoldFor300MsThenLowerThemselvesOneCodePer150Ms)
{
    // Times in ticks of the 120 Hz timer from startMs; 18 ticks are 150 ms, 36 ticks 300 ms (the
    // checks keep off those exact boundaries). A check holds the display level within [lo, hi] right after that
    // tick's update.
    struct Check
    {
        int tick;
        double lo, hi;
    };

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> codes; // (tick, code) for strip 0, stamped at that tick
        std::vector<Check> checks;
    };

    std::vector<Check> continuousChecks;
    std::vector<std::pair<int, int>> continuousCodes;

    std::vector<Check> slowContinuousChecks;
    std::vector<std::pair<int, int>> slowContinuousCodes;

    for (int tick = 0; tick <= 240; ++tick)
    {
        if (tick % 10 == 0) // every 83 ms, as hosts that send the level all the time do
            continuousCodes.push_back ({ tick, 9 });

        if (tick % 35 == 0) // every 292 ms, a busy host's late resends
            slowContinuousCodes.push_back ({ tick, 9 });

        continuousChecks.push_back ({ tick, 9.0, 9.0 }); // exactly code 9, as without the decay
        slowContinuousChecks.push_back ({ tick, 9.0, 9.0 });
    }

    constexpr double e = 1.0e-3;
    const std::vector<Case> cases {
        { "a single peak holds 300 ms, falls one code per 150 ms and is gone after 1.95 s",
          { { 0, 12 } },
          { { 0, 12.0, 12.0 }, { 35, 12.0, 12.0 }, { 37, 11.0 - e, 11.0 + e }, { 53, 11.0 - e, 11.0 + e }, { 55, 10.0 - e, 10.0 + e }, { 127, 6.0 - e, 6.0 + e }, { 233, 1.0 - e, 1.0 + e }, { 235, 0.0, e } } },
        { "a stream resent every 83 ms looks as it did", continuousCodes, continuousChecks },
        { "a stream resent every 292 ms looks as it did", slowContinuousCodes, slowContinuousChecks },
        { "a lower code still falls at 120 codes a second",
          { { 0, 12 }, { 1, 3 } },
          { { 1, 11.0 - e, 11.0 + e }, { 5, 7.0 - e, 7.0 + e }, { 9, 3.0 - e, 3.0 + e } } },
        { "a new peak during the decay rises at once",
          { { 0, 12 }, { 72, 11 } },
          { { 71, 10.0 - e, 10.0 + e }, { 72, 11.0, 11.0 } } },
    };

    for (const auto& c : cases)
    {
        McuMeters meters;
        McuMeterPicture picture;
        const auto lastTick = c.checks.back().tick;
        size_t nextCode = 0, nextCheck = 0;

        for (int tick = 0; tick <= lastTick; ++tick)
        {
            const auto now = startMs + tick * tickMs;

            for (; nextCode < c.codes.size() && c.codes[nextCode].first == tick; ++nextCode)
                sendMeter (meters, 0, c.codes[nextCode].second, now);

            picture.paint (meters, now);

            for (; nextCheck < c.checks.size() && c.checks[nextCheck].tick == tick; ++nextCheck)
            {
                EXPECT_GE (picture.getStrip (0).getDisplayLevel(), c.checks[nextCheck].lo) << c.name << " at tick " << tick;
                EXPECT_LE (picture.getStrip (0).getDisplayLevel(), c.checks[nextCheck].hi) << c.name << " at tick " << tick;
            }
        }
    }
}

TEST (McuMeterPicture, EachStripKeepsTheTimeOfItsOwnCode)
{
    McuMeters meters;
    McuMeterPicture picture;
    sendMeter (meters, 0, 12, startMs);
    sendMeter (meters, 1, 12, startMs + 600.0);
    sendMeter (meters, 0, 14, startMs + 600.0); // an overload mark is no new code

    picture.paint (meters, startMs + 600.0);
    EXPECT_NEAR (picture.getStrip (0).getDisplayLevel(), 9.0, 1.0e-3); // held 300 ms, then 2 codes in 300 ms
    EXPECT_NEAR (picture.getStrip (1).getDisplayLevel(), 12.0, 1.0e-3);
}

TEST (McuMeterPicture, ResendsUpTo300MsApartAreShownExactlyAsSent)
{
    // A host resends code 9 every `gap` ms for three seconds. The frame is painted right after
    // each resend and again half a millisecond before the next one, when the code is oldest: the
    // display then stands exactly at what the decay made of the code.
    struct Case
    {
        double gapMs;
        double beforeResend; // the display level just before each resend
    };

    const Case cases[] = { { 100.0, 9.0 }, { 250.0, 9.0 }, { 299.0, 9.0 }, { 301.0, 8.0 } };

    for (const auto& c : cases)
    {
        McuMeters meters;
        McuMeterPicture picture;

        for (auto sent = startMs; sent < startMs + 3000.0; sent += c.gapMs)
        {
            sendMeter (meters, 2, 9, sent);
            picture.paint (meters, sent);
            EXPECT_EQ (picture.getStrip (2).getDisplayLevel(), 9.0) << c.gapMs << " ms, right after the resend at " << sent;

            picture.paint (meters, sent + c.gapMs - 0.5);
            EXPECT_EQ (picture.getStrip (2).getDisplayLevel(), c.beforeResend) << c.gapMs << " ms, just before the resend after " << sent;
        }
    }
}

TEST (McuMeterPicture, ArmingAddsTheArmPadAndKeepsTheMeterInEveryOrientation)
{
    // Strip 3 at a level, maybe with an overload; arming it must change exactly one pad (the quiet
    // end of its meter, red), and disarming must bring back exactly the picture from before.
    struct Case
    {
        const char* name;
        int code;
        bool overload;
        Orientation orientation;
        int armRow, armColumn; // where strip 3's quiet end is
    };

    const Case cases[] = {
        { "code 9, Bottom to Top", 9, false, Orientation::bottomToTop, 7, 3 },
        { "code 13 with overload, Bottom to Top", 13, true, Orientation::bottomToTop, 7, 3 },
        { "code 4 with overload, Top to Bottom", 4, true, Orientation::topToBottom, 0, 4 },
        { "code 1, Left to Right", 1, false, Orientation::leftToRight, 3, 0 },
        { "code 12, Right to Left", 12, false, Orientation::rightToLeft, 4, 7 },
        { "silent, Bottom to Top", 0, false, Orientation::bottomToTop, 7, 3 },
    };

    for (const auto& c : cases)
    {
        McuMeters meters;
        McuMeterPicture picture;
        sendMeter (meters, 0, 6, startMs); // a neighbour that must stay as it is
        sendMeter (meters, 3, c.code, startMs);

        if (c.overload)
            sendMeter (meters, 3, 14, startMs);

        const auto unarmed = turned (picture.paint (meters, startMs), c.orientation);

        arm (meters, 3, startMs + 10.0);
        auto expected = unarmed;
        expected[(size_t) c.armRow][(size_t) c.armColumn] = 0x1F;
        EXPECT_EQ (turned (picture.paint (meters, startMs + 10.0), c.orientation), expected) << c.name << ", armed";

        meters.process (juce::MidiMessage::noteOff (1, 3), startMs + 20.0);
        EXPECT_EQ (turned (picture.paint (meters, startMs + 20.0), c.orientation), unarmed) << c.name << ", disarmed";
    }
}

// Strip 1 reaches code 12 once and then stays at code 2, resent every tick: the peak pad (the loud
// end, where code 12 shows) holds for the hold time, then falls back to the level; held until
// cleared it stays until the user clears the strip.
TEST (McuMeterPicture, PeakPadHoldsForItsTimeThenFallsBack)
{
    constexpr double forever = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        double holdSeconds;
        double lookAfterMs;
        bool peakShown;
    };

    const Case cases[] = {
        { "off", 0.0, 200.0, false },
        { "1 s, before its end", 1.0, 950.0, true },
        { "1 s, after its end", 1.0, 1050.0, false },
        { "3 s, before its end", 3.0, 2950.0, true },
        { "3 s, after its end", 3.0, 3050.0, false },
        { "until cleared, a minute later", forever, 60000.0, true },
    };

    for (const auto& c : cases)
    {
        McuMeters meters;
        McuMeterPicture picture;
        picture.setPeakHoldSeconds (c.holdSeconds);
        sendMeter (meters, 0, 12, startMs);
        picture.paint (meters, startMs);

        Grid8x8 shown {};

        for (double t = tickMs; t <= c.lookAfterMs; t += tickMs)
        {
            sendMeter (meters, 0, 2, startMs + t);
            shown = picture.paint (meters, startMs + t);
        }

        auto expected = stripForCode[2];
        expected[0] = c.peakShown ? 0x1F : 0x00;
        EXPECT_EQ (columnOf (shown, 0), expected) << c.name;

        picture.resetMeter (0);
        EXPECT_EQ (columnOf (picture.paint (meters, startMs + c.lookAfterMs), 0), stripForCode[2]) << c.name << ": cleared";
    }
}

// A new high restarts the hold, and a clear only takes back what is above the level now.
TEST (McuMeterPicture, ANewHighRestartsTheHoldAndAClearKeepsTheLevel)
{
    McuMeters meters;
    McuMeterPicture picture;
    picture.setPeakHoldSeconds (1.0);
    sendMeter (meters, 0, 9, startMs);
    picture.paint (meters, startMs);
    sendMeter (meters, 0, 2, startMs + 800.0);
    picture.paint (meters, startMs + 800.0);
    sendMeter (meters, 0, 10, startMs + 900.0);
    picture.paint (meters, startMs + 900.0);
    EXPECT_EQ (picture.getStrip (0).getMarks().heldLevel, 10.0);

    sendMeter (meters, 0, 4, startMs + 1800.0);
    picture.paint (meters, startMs + 1800.0);
    EXPECT_EQ (picture.getStrip (0).getMarks().heldLevel, 10.0) << "held 900 ms after the new high";

    picture.resetMeter (0);
    EXPECT_EQ (picture.getStrip (0).getMarks().heldLevel, picture.getStrip (0).getDisplayLevel());
    sendMeter (meters, 0, 8, startMs + 1810.0);
    picture.paint (meters, startMs + 1810.0);
    EXPECT_EQ (picture.getStrip (0).getMarks().heldLevel, 8.0) << "the level rises past a cleared peak at once";
}

// What the host sends to strip 3 (level 4 all along), and whether its loud-end pad is red after
// each step, with the latch off (exactly as the host says) and on (until the user clears it).
TEST (McuMeterPicture, OverloadLatchKeepsWhatTheHostSetUntilTheUserClears)
{
    enum Step
    {
        hostSets,
        hostClears,
        hostSetsAndClearsBetweenTicks,
        userClears,
        levelFallsToZero,
        latchTurnedOff
    };

    struct Case
    {
        const char* name;
        bool latch;
        std::vector<Step> steps;
        bool red;
    };

    const Case cases[] = {
        { "live: set", false, { hostSets }, true },
        { "live: set, then cleared by the host", false, { hostSets, hostClears }, false },
        { "live: set and cleared between ticks", false, { hostSetsAndClearsBetweenTicks }, false },
        { "live: set, dark meter", false, { hostSets, levelFallsToZero }, false },
        { "live: a user clear leaves the host's overload", false, { hostSets, userClears }, true },
        { "latch: set", true, { hostSets }, true },
        { "latch: the host's clear does not take it away", true, { hostSets, hostClears }, true },
        { "latch: set and cleared between ticks", true, { hostSetsAndClearsBetweenTicks }, true },
        { "latch: shown on a dark meter", true, { hostSets, hostClears, levelFallsToZero }, true },
        { "latch: the user clears it", true, { hostSets, hostClears, userClears }, false },
        { "latch: set again after a clear", true, { hostSets, hostClears, userClears, hostSets, hostClears }, true },
        { "latch: the user's clear while the host still sets it", true, { hostSets, userClears }, true },
        { "latch turned off forgets it", true, { hostSets, hostClears, latchTurnedOff }, false },
    };

    for (const auto& c : cases)
    {
        McuMeters meters;
        McuMeterPicture picture;
        picture.setOverloadLatch (c.latch);
        auto nowMs = startMs;
        auto level = 4;
        Grid8x8 shown {};

        for (const auto step : c.steps)
        {
            nowMs += tickMs;

            if (step == hostSets || step == hostSetsAndClearsBetweenTicks)
                sendMeter (meters, 3, 14, nowMs);
            if (step == hostClears || step == hostSetsAndClearsBetweenTicks)
                sendMeter (meters, 3, 15, nowMs);
            if (step == userClears)
                picture.resetMeter (3);
            if (step == levelFallsToZero)
                level = 0;
            if (step == latchTurnedOff)
                picture.setOverloadLatch (false);

            sendMeter (meters, 3, level, nowMs);
            shown = picture.paint (meters, nowMs);

            if (step == levelFallsToZero)
            {
                nowMs += 500.0; // dark by then
                sendMeter (meters, 3, level, nowMs);
                shown = picture.paint (meters, nowMs);
            }
        }

        EXPECT_EQ (shown[0][3], c.red ? 0x1F : 0x00) << c.name;
    }
}
