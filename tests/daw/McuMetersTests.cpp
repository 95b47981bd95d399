// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/AllocationCounter.h"
#include "daw/MCUReceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace glow;
using glow::test::ScopedAllocationCounter;

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Strip = MCUReceiver::ChannelStrip;

constexpr double kStartMs = 1000.0;
constexpr double kTickMs = 1000.0 / 120.0;

// Any byte sequence, wrapped as the framework hands it over; nothing checks that it is valid MIDI.
juce::MidiMessage messageOf (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

// The receiver's shared state, copied out of the atomics so that it can be compared as a whole.
struct Snapshot
{
    std::array<int, 8> levels {};
    std::array<bool, 8> clip {};
    std::array<bool, 8> armed {};
    double lastMessageMs = 0.0;

    bool operator== (const Snapshot& other) const
    {
        return levels == other.levels && clip == other.clip && armed == other.armed && lastMessageMs == other.lastMessageMs;
    }
};

Snapshot snapshotOf (const MCUReceiver& receiver)
{
    Snapshot snapshot;

    for (size_t i = 0; i < 8; ++i)
    {
        snapshot.levels[i] = receiver.getLevel ((int) i);
        snapshot.clip[i] = receiver.isClipping ((int) i);
        snapshot.armed[i] = receiver.isArmed ((int) i);
    }

    snapshot.lastMessageMs = receiver.getLastMessageMs();
    return snapshot;
}

std::string describe (const Snapshot& s)
{
    std::string text;

    for (size_t i = 0; i < 8; ++i)
        text += "[" + std::to_string (s.levels[i]) + (s.clip[i] ? " clip" : "") + (s.armed[i] ? " armed" : "") + "]";

    return text + " at " + std::to_string (s.lastMessageMs);
}

// Every strip at level 5, nothing clipping or armed, the last meter message at kStartMs: any
// stray write shows up against this.
void prime (MCUReceiver& receiver)
{
    for (int strip = 0; strip < 8; ++strip)
        receiver.processIncomingMidi (juce::MidiMessage::channelPressureChange (1, strip * 16 + 5), kStartMs);
}

// The strips, position 0 (the loud end) first, for each meter code.
const std::array<Strip, 14> kStripForCode { {
    { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 },
    { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F },
    { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x7F },
    { 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x00, 0x00, 0x00, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x00, 0x00, 0x48, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x00, 0x00, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x00, 0x38, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x00, 0x3B, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x00, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x28, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x00, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x18, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
    { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F },
} };

const Strip kDark {};

Grid8x8 filledGrid (std::uint8_t colour)
{
    Grid8x8 grid {};

    for (auto& row : grid)
        row.fill (colour);

    return grid;
}

// A frame buffer whose wanted picture is all 0x33, so that every write and every blank shows.
LaunchpadDriver paintedDriver()
{
    LaunchpadDriver driver;
    driver.setGrid (filledGrid (0x33));
    return driver;
}

void sendMeter (MCUReceiver& receiver, int strip, int code, double nowMs)
{
    receiver.processIncomingMidi (juce::MidiMessage::channelPressureChange (1, strip * 16 + code), nowMs);
}
} // namespace

//==============================================================================
TEST (MCUReceiver, DecodesMetersArmsAndIgnoresEverythingElse)
{
    constexpr double now = 2000.0;

    struct Case
    {
        const char* name;
        std::vector<Bytes> messages;
        std::function<void (Snapshot&)> expectedChange;
    };

    const auto nothing = [] (Snapshot&) {};

    const Case cases[] = {
        { "D0 3C: strip 3 at level 12", { { 0xD0, 0x3C } }, [] (Snapshot& s)
          { s.levels[3] = 12; s.lastMessageMs = now; } },
        { "D5 3C: any MIDI channel", { { 0xD5, 0x3C } }, [] (Snapshot& s)
          { s.levels[3] = 12; s.lastMessageMs = now; } },
        { "D0 1D: level 13", { { 0xD0, 0x1D } }, [] (Snapshot& s)
          { s.levels[1] = 13; s.lastMessageMs = now; } },
        { "D0 00: level 0", { { 0xD0, 0x00 } }, [] (Snapshot& s)
          { s.levels[0] = 0; s.lastMessageMs = now; } },
        { "D0 7E sets the overload", { { 0xD0, 0x7E } }, [] (Snapshot& s)
          { s.clip[7] = true; s.lastMessageMs = now; } },
        { "D0 7E then D0 7F clears it", { { 0xD0, 0x7E }, { 0xD0, 0x7F } }, [] (Snapshot& s)
          { s.lastMessageMs = now; } },
        // Arming and disarming leave the level (5 on every strip here) as it is.
        { "90 02 7F arms", { { 0x90, 0x02, 0x7F } }, [] (Snapshot& s)
          { s.armed[2] = true; } },
        { "90 02 01 arms", { { 0x90, 0x02, 0x01 } }, [] (Snapshot& s)
          { s.armed[2] = true; } },
        { "9F 07 7F arms on any channel", { { 0x9F, 0x07, 0x7F } }, [] (Snapshot& s)
          { s.armed[7] = true; } },
        { "90 02 00 disarms", { { 0x90, 0x02, 0x7F }, { 0x90, 0x02, 0x00 } }, nothing },
        { "80 02 40 disarms", { { 0x90, 0x02, 0x7F }, { 0x80, 0x02, 0x40 } }, nothing },
        { "note-off on a strip never armed", { { 0x80, 0x00, 0x00 } }, nothing },
        // A byte above 127 is no data byte, but even so the strip stays within the eight.
        { "D0 FC: strip bits masked", { { 0xD0, 0xFC } }, [] (Snapshot& s)
          { s.levels[7] = 12; s.lastMessageMs = now; } },
        { "90 08 7F: note 8", { { 0x90, 0x08, 0x7F } }, nothing },
        { "90 7F 7F: note 127", { { 0x90, 0x7F, 0x7F } }, nothing },
        { "90 82 7F: note byte above 127", { { 0x90, 0x82, 0x7F } }, nothing },
        { "B0 10 01: controller", { { 0xB0, 0x10, 0x01 } }, nothing },
        { "A0 03 3C: polyphonic pressure", { { 0xA0, 0x03, 0x3C } }, nothing },
        { "E0 00 40: pitch bend", { { 0xE0, 0x00, 0x40 } }, nothing },
        { "C0 03: program change", { { 0xC0, 0x03 } }, nothing },
        { "SysEx", { { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 0x3C, 0x7E, 0xF7 } }, nothing },
        { "F8: clock", { { 0xF8 } }, nothing },
        { "3C: a lone data byte", { { 0x3C } }, nothing },
        { "D0 without its value", { { 0xD0 } }, nothing },
        { "90 02 without its velocity", { { 0x90, 0x02 } }, nothing },
        { "90 without note or velocity", { { 0x90 } }, nothing },
    };

    for (const auto& c : cases)
    {
        MCUReceiver receiver;
        prime (receiver);
        auto expected = snapshotOf (receiver);
        c.expectedChange (expected);

        for (const auto& bytes : c.messages)
            receiver.processIncomingMidi (messageOf (bytes), now);

        const auto actual = snapshotOf (receiver);
        EXPECT_TRUE (actual == expected) << c.name << "\n  expected " << describe (expected)
                                         << "\n  actual   " << describe (actual);

        // The production path decodes alike; only the time it stores comes from the clock.
        MCUReceiver clocked;
        prime (clocked);
        const auto clockBefore = juce::Time::getMillisecondCounterHiRes();

        for (const auto& bytes : c.messages)
            clocked.processIncomingMidi (messageOf (bytes));

        auto clockedActual = snapshotOf (clocked);

        if (expected.lastMessageMs == now)
        {
            EXPECT_GE (clockedActual.lastMessageMs, clockBefore) << c.name;
            clockedActual.lastMessageMs = now;
        }

        EXPECT_TRUE (clockedActual == expected) << c.name << " (production clock)\n  actual   " << describe (clockedActual);
    }
}

TEST (MCUReceiver, EveryChannelPressureValueStaysWithinTheStrips)
{
    MCUReceiver receiver;

    for (int value = 0; value < 256; ++value)
    {
        receiver.processIncomingMidi (messageOf ({ 0xD0, (std::uint8_t) value }), 10.0 + value);
        const auto strip = (size_t) ((value >> 4) & 7);
        const auto code = value & 15;

        if (code <= 13)
        {
            EXPECT_EQ (receiver.getLevel ((int) strip), code) << value;
        }
        else
        {
            EXPECT_EQ (receiver.isClipping ((int) strip), code == 14) << value;
        }

        EXPECT_EQ (receiver.getLastMessageMs(), 10.0 + value);
    }
}

TEST (MCUReceiver, LevelToTopRow)
{
    const std::pair<int, int> cases[] = { { 0, 8 }, { 1, 7 }, { 2, 6 }, { 3, 5 }, { 4, 4 }, { 5, 3 }, { 6, 3 }, { 7, 2 }, { 8, 2 }, { 9, 2 }, { 10, 1 }, { 11, 1 }, { 12, 0 }, { 13, 0 }, { 14, 8 }, { 15, 8 }, { 255, 8 } };

    for (const auto& [level, row] : cases)
        EXPECT_EQ (MCUReceiver::mcuLevelToTopRow ((std::uint8_t) level), row) << level;
}

TEST (MCUReceiver, TheProductionClockMarksTheDawConnected)
{
    MCUReceiver receiver;
    LaunchpadDriver driver;
    const auto before = juce::Time::getMillisecondCounterHiRes();

    receiver.processIncomingMidi (juce::MidiMessage::channelPressureChange (1, 0x0C));

    EXPECT_GE (receiver.getLastMessageMs(), before);
    EXPECT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop));
    EXPECT_EQ (driver.getCurrentGrid()[0][0], 0x18);
}

//==============================================================================
TEST (MCUReceiver, StripForEveryCode)
{
    for (size_t code = 0; code < kStripForCode.size(); ++code)
    {
        MCUReceiver receiver;
        LaunchpadDriver driver;
        sendMeter (receiver, 4, (int) code, kStartMs);
        receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs);
        EXPECT_EQ (receiver.buildChannelStrip (4), kStripForCode[code]) << "code " << code;
    }
}

TEST (MCUReceiver, DisplayLevelRoundsToTheNearestCode)
{
    const std::pair<double, Strip> cases[] = {
        { 0.49, kDark },
        { 0.5, kStripForCode[1] },
        { 1.49, kStripForCode[1] },
        { 4.5, kStripForCode[5] },
        { 12.49, kStripForCode[12] },
        { 12.5, kStripForCode[13] },
    };

    for (const auto& [display, strip] : cases)
        EXPECT_EQ (MCUReceiver::paintStrip (display, false, false), strip) << display;
}

TEST (MCUReceiver, ClipAndArmMarks)
{
    struct Case
    {
        const char* name;
        double display;
        bool clip, armed;
        Strip strip;
    };

    const Case cases[] = {
        { "clip with code 4", 4.0, true, false, { 0x1F, 0x00, 0x00, 0x00, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "clip replaces the dim top pad of code 12", 12.0, true, false, { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F } },
        { "clip on a dark meter is not shown", 0.0, true, false, kDark },
        { "armed keeps level and clip", 9.0, true, true, { 0x1F, 0x00, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x1F } },
        { "armed at code 13 with clip: red at both ends", 13.0, true, true, { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x1F } },
        { "armed at code 1: the only lit pad is red", 1.0, false, true, { 0, 0, 0, 0, 0, 0, 0, 0x1F } },
        { "armed and silent", 0.0, false, true, { 0, 0, 0, 0, 0, 0, 0, 0x1F } },
        { "armed and silent with clip", 0.0, true, true, { 0, 0, 0, 0, 0, 0, 0, 0x1F } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MCUReceiver::paintStrip (c.display, c.clip, c.armed), c.strip) << c.name;
}

TEST (MCUReceiver, ChannelsOutsideTheStripsAreDark)
{
    MCUReceiver receiver;
    LaunchpadDriver driver;

    for (int strip = 0; strip < 8; ++strip)
        sendMeter (receiver, strip, 13, kStartMs);

    receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs);
    EXPECT_EQ (receiver.buildChannelStrip (7), kStripForCode[13]);
    EXPECT_EQ (receiver.buildChannelStrip (-1), kDark);
    EXPECT_EQ (receiver.buildChannelStrip (8), kDark);
}

//==============================================================================
TEST (MCUReceiver, ConnectedUpToThreeSecondsAfterTheLastMeterMessage)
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
        { "just arrived", kStartMs, kStartMs, true },
        { "exactly 3000 ms", kStartMs, kStartMs + 3000.0, true },
        { "3001 ms", kStartMs, kStartMs + 3001.0, false },
    };

    for (const auto& c : cases)
    {
        MCUReceiver receiver;

        // Strip 8 is armed, so a painted frame shows its red quiet-end pad whatever its level
        // has decayed to.
        receiver.processIncomingMidi (juce::MidiMessage::noteOn (1, 7, (std::uint8_t) 127), kStartMs);

        if (c.lastMessageMs > 0.0)
            sendMeter (receiver, 0, 13, c.lastMessageMs);

        auto driver = paintedDriver();
        EXPECT_EQ (receiver.updateGrid (driver, Orientation::BottomToTop, c.nowMs), c.connected) << c.name;

        const auto expectedArmPad = c.connected ? 0x1F : Color::Off;
        EXPECT_EQ (driver.getCurrentGrid()[7][7], expectedArmPad) << c.name;
    }
}

TEST (MCUReceiver, NoteMessagesAloneNeverConnect)
{
    MCUReceiver receiver;
    receiver.processIncomingMidi (juce::MidiMessage::noteOn (1, 0, (std::uint8_t) 127), kStartMs);
    auto driver = paintedDriver();

    EXPECT_FALSE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs));
    EXPECT_EQ (driver.getCurrentGrid(), filledGrid (Color::Off));
}

TEST (MCUReceiver, SilenceBlanksThePadsButThePreviewKeepsTheLastMeters)
{
    MCUReceiver receiver;
    sendMeter (receiver, 0, 13, kStartMs);
    sendMeter (receiver, 2, 4, kStartMs);
    sendMeter (receiver, 2, 14, kStartMs);
    receiver.processIncomingMidi (juce::MidiMessage::noteOn (1, 5, (std::uint8_t) 127), kStartMs);

    LaunchpadDriver driver;
    ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs));
    const auto shown = driver.getCurrentGrid();
    EXPECT_EQ (receiver.buildPreviewGrid(), shown);

    EXPECT_FALSE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs + 3001.0));
    EXPECT_EQ (driver.getCurrentGrid(), filledGrid (Color::Off));
    EXPECT_EQ (receiver.buildPreviewGrid(), shown);
}

TEST (MCUReceiver, RisesAtOnceAndFallsToDarkInAboutATenthOfASecond)
{
    MCUReceiver receiver;
    LaunchpadDriver driver;
    auto now = kStartMs;

    sendMeter (receiver, 0, 12, now);
    ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, now));
    EXPECT_EQ (receiver.getDisplayLevel (0), 12.0);

    sendMeter (receiver, 0, 0, now);
    int ticks = 0;

    while (receiver.buildChannelStrip (0) != kDark && ticks < 1000)
    {
        now += kTickMs;
        ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, now));
        ++ticks;

        if (ticks == 1)
        {
            EXPECT_EQ (receiver.buildChannelStrip (0), kStripForCode[11]);
        }
    }

    EXPECT_EQ (ticks, 12); // 100 ms at 120 ticks a second
    EXPECT_NEAR (receiver.getDisplayLevel (0), 0.0, 1.0e-9);

    // Back up again in a single tick, to the new code as it stands one tick after it arrived.
    sendMeter (receiver, 0, 9, now);
    ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, now + kTickMs));
    EXPECT_NEAR (receiver.getDisplayLevel (0), 9.0, 1.0e-3);
}

TEST (MCUReceiver, FirstUpdateAfterSilenceAppliesTheWholeFall)
{
    MCUReceiver receiver;
    LaunchpadDriver driver;

    sendMeter (receiver, 0, 12, kStartMs);
    ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs));
    ASSERT_FALSE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs + 5000.0));
    EXPECT_EQ (receiver.getDisplayLevel (0), 12.0);

    sendMeter (receiver, 0, 6, kStartMs + 6000.0);
    ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs + 6000.0));
    EXPECT_EQ (receiver.getDisplayLevel (0), 6.0);
}

TEST (MCUReceiver, PlacementForEveryOrientation)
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
        { Orientation::BottomToTop, true, 0, 1, true },
        { Orientation::TopToBottom, true, 7, 6, false },
        { Orientation::LeftToRight, false, 0, 1, false },
        { Orientation::RightToLeft, false, 7, 6, true },
    };

    for (const auto& c : cases)
    {
        MCUReceiver receiver;
        sendMeter (receiver, 0, 4, kStartMs);
        receiver.processIncomingMidi (juce::MidiMessage::noteOn (1, 1, (std::uint8_t) 127), kStartMs);

        auto expected = filledGrid (Color::Off);

        for (int i = 0; i < 8; ++i)
        {
            const auto along = (size_t) (c.startsAtHighIndex ? 7 - i : i);
            auto& cell1 = c.columns ? expected[along][(size_t) c.line1] : expected[(size_t) c.line1][along];
            auto& cell2 = c.columns ? expected[along][(size_t) c.line2] : expected[(size_t) c.line2][along];
            cell1 = channel1[(size_t) i];
            cell2 = channel2[(size_t) i];
        }

        auto driver = paintedDriver();
        ASSERT_TRUE (receiver.updateGrid (driver, c.orientation, kStartMs));
        EXPECT_EQ (driver.getCurrentGrid(), expected) << "orientation " << (int) c.orientation;

        // The preview is upright whatever the orientation.
        LaunchpadDriver upright;
        receiver.updateGrid (upright, Orientation::BottomToTop, kStartMs);
        EXPECT_EQ (receiver.buildPreviewGrid(), upright.getCurrentGrid()) << "orientation " << (int) c.orientation;
    }

    // Spot checks in plain words: "Top to Bottom" puts channel 1 in column 7, growing down from
    // row 0; "Right to Left" puts it in row 7, growing left from column 7.
    MCUReceiver receiver;
    sendMeter (receiver, 0, 1, kStartMs);
    LaunchpadDriver driver;
    receiver.updateGrid (driver, Orientation::TopToBottom, kStartMs);
    EXPECT_EQ (driver.getCurrentGrid()[0][7], 0x7F);
    receiver.updateGrid (driver, Orientation::RightToLeft, kStartMs);
    EXPECT_EQ (driver.getCurrentGrid()[7][7], 0x7F);
}

TEST (MCUReceiver, UnknownOrientationWritesNothing)
{
    MCUReceiver receiver;
    sendMeter (receiver, 0, 13, kStartMs);
    auto driver = paintedDriver();

    EXPECT_TRUE (receiver.updateGrid (driver, static_cast<Orientation> (7), kStartMs));
    EXPECT_EQ (driver.getCurrentGrid(), filledGrid (0x33));
}

//==============================================================================
TEST (MCUReceiver, DecodingAndRenderingNeverAllocate)
{
    std::vector<juce::MidiMessage> messages;

    for (const auto& bytes : std::vector<Bytes> { { 0xD0, 0x3C },
                                                  { 0xD3, 0x7E },
                                                  { 0x90, 0x02, 0x7F },
                                                  { 0x80, 0x02, 0x40 },
                                                  { 0xB0, 0x10, 0x01 },
                                                  { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 0x3C, 0x7E, 0xF7 } })
        messages.push_back (messageOf (bytes));

    MCUReceiver receiver;
    LaunchpadDriver driver;
    long allocations = 0;

    {
        ScopedAllocationCounter counter;

        for (const auto& message : messages)
        {
            receiver.processIncomingMidi (message);
            receiver.processIncomingMidi (message, kStartMs);
        }

        for (const auto orientation : { Orientation::BottomToTop, Orientation::TopToBottom, Orientation::LeftToRight, Orientation::RightToLeft })
            receiver.updateGrid (driver, orientation, kStartMs + 10.0);

        receiver.updateGrid (driver, Orientation::BottomToTop);        // the production clock
        receiver.updateGrid (driver, Orientation::BottomToTop, 1.0e9); // disconnected
        const auto preview = receiver.buildPreviewGrid();
        allocations = counter.getCount();
        EXPECT_EQ (preview[0][0], Color::Off);
    }

    EXPECT_EQ (allocations, 0);
}

//==============================================================================
TEST (MCUReceiver, ReceivedCodesHoldFor300MsThenLowerThemselvesOneCodePer150Ms)
{
    // Times in ticks of the 120 Hz timer from kStartMs; 18 ticks are 150 ms, 36 ticks 300 ms (the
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
        MCUReceiver receiver;
        LaunchpadDriver driver;
        const auto lastTick = c.checks.back().tick;
        size_t nextCode = 0, nextCheck = 0;

        for (int tick = 0; tick <= lastTick; ++tick)
        {
            const auto now = kStartMs + tick * kTickMs;

            for (; nextCode < c.codes.size() && c.codes[nextCode].first == tick; ++nextCode)
                sendMeter (receiver, 0, c.codes[nextCode].second, now);

            ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, now)) << c.name;

            for (; nextCheck < c.checks.size() && c.checks[nextCheck].tick == tick; ++nextCheck)
            {
                EXPECT_GE (receiver.getDisplayLevel (0), c.checks[nextCheck].lo) << c.name << " at tick " << tick;
                EXPECT_LE (receiver.getDisplayLevel (0), c.checks[nextCheck].hi) << c.name << " at tick " << tick;
            }
        }
    }
}

TEST (MCUReceiver, EachStripKeepsTheTimeOfItsOwnCode)
{
    MCUReceiver receiver;
    sendMeter (receiver, 0, 12, kStartMs);
    sendMeter (receiver, 1, 12, kStartMs + 600.0);
    sendMeter (receiver, 0, 14, kStartMs + 600.0); // an overload mark is no new code

    EXPECT_EQ (receiver.getLevel (0), 12);
    EXPECT_NEAR (receiver.getLevelTimeMs (0), kStartMs, 1.0e-3);
    EXPECT_NEAR (receiver.getLevelTimeMs (1), kStartMs + 600.0, 1.0e-3);

    LaunchpadDriver driver;
    ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, kStartMs + 600.0));
    EXPECT_NEAR (receiver.getDisplayLevel (0), 9.0, 1.0e-3); // held 300 ms, then 2 codes in 300 ms
    EXPECT_NEAR (receiver.getDisplayLevel (1), 12.0, 1.0e-3);
}

TEST (MCUReceiver, ResendsUpTo300MsApartAreShownExactlyAsSent)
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
        MCUReceiver receiver;
        LaunchpadDriver driver;

        for (auto sent = kStartMs; sent < kStartMs + 3000.0; sent += c.gapMs)
        {
            sendMeter (receiver, 2, 9, sent);
            ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, sent));
            EXPECT_EQ (receiver.getDisplayLevel (2), 9.0) << c.gapMs << " ms, right after the resend at " << sent;

            ASSERT_TRUE (receiver.updateGrid (driver, Orientation::BottomToTop, sent + c.gapMs - 0.5));
            EXPECT_EQ (receiver.getDisplayLevel (2), c.beforeResend) << c.gapMs << " ms, just before the resend after " << sent;
        }
    }
}

TEST (MCUReceiver, ArmingAddsTheArmPadAndKeepsTheMeterInEveryOrientation)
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
        { "code 9, Bottom to Top", 9, false, Orientation::BottomToTop, 7, 3 },
        { "code 13 with overload, Bottom to Top", 13, true, Orientation::BottomToTop, 7, 3 },
        { "code 4 with overload, Top to Bottom", 4, true, Orientation::TopToBottom, 0, 4 },
        { "code 1, Left to Right", 1, false, Orientation::LeftToRight, 3, 0 },
        { "code 12, Right to Left", 12, false, Orientation::RightToLeft, 4, 7 },
        { "silent, Bottom to Top", 0, false, Orientation::BottomToTop, 7, 3 },
    };

    for (const auto& c : cases)
    {
        MCUReceiver receiver;
        LaunchpadDriver driver;
        sendMeter (receiver, 0, 6, kStartMs); // a neighbour that must stay as it is
        sendMeter (receiver, 3, c.code, kStartMs);

        if (c.overload)
            sendMeter (receiver, 3, 14, kStartMs);

        ASSERT_TRUE (receiver.updateGrid (driver, c.orientation, kStartMs));
        const auto unarmed = driver.getCurrentGrid();

        receiver.processIncomingMidi (juce::MidiMessage::noteOn (1, 3, (std::uint8_t) 127), kStartMs + 10.0);
        ASSERT_TRUE (receiver.updateGrid (driver, c.orientation, kStartMs + 10.0));
        auto expected = unarmed;
        expected[(size_t) c.armRow][(size_t) c.armColumn] = 0x1F;
        EXPECT_EQ (driver.getCurrentGrid(), expected) << c.name << ", armed";
        EXPECT_EQ (receiver.getLevel (3), c.code) << c.name;

        receiver.processIncomingMidi (juce::MidiMessage::noteOff (1, 3), kStartMs + 20.0);
        ASSERT_TRUE (receiver.updateGrid (driver, c.orientation, kStartMs + 20.0));
        EXPECT_EQ (driver.getCurrentGrid(), unarmed) << c.name << ", disarmed";
    }
}
