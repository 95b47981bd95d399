// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeters.h"
#include "tests/AllocationCounter.h"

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

// Feeds raw MIDI messages to McuMeters and checks the levels, overload marks, arm marks and times
// it then reports. A channel pressure value carries strip * 16 + code, while note-ons and
// note-offs for notes 0 to 7 change the arm marks. The table test primes a meter, applies the
// change a case expects to one Snapshot and compares it with a second Snapshot taken after the
// messages. The time is an argument of process, so fixed times can be checked exactly. The other
// tests cover what a Snapshot leaves out: the time of each strip's own level, the absence of
// allocations and the overloads kept until taken.
constexpr double startMs = 1000.0;

// Any byte sequence, wrapped as the framework hands it over; nothing checks that it is valid MIDI.
juce::MidiMessage messageOf (const Bytes& bytes)
{
    // JUCE copies the bytes into the message, so the message stays valid after the vector, often a
    // temporary, is gone.
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

// The meters' shared state, copied out of the atomics so that it can be compared as a whole.
struct Snapshot
{
    std::array<int, 8> levels {};
    std::array<bool, 8> clip {};
    std::array<bool, 8> armed {};
    double lastMessageMs = 0.0;

    // The time is compared exactly, which works because a fixed time is stored and read back
    // unchanged. A run on the real clock must replace its time before it comes here.
    bool operator== (const Snapshot& other) const
    {
        return levels == other.levels && clip == other.clip && armed == other.armed && lastMessageMs == other.lastMessageMs;
    }
};

Snapshot snapshotOf (const McuMeters& meters)
{
    Snapshot snapshot;

    for (size_t i = 0; i < 8; ++i)
    {
        // Only the code is copied. The time that getLevel also returns is left out, so a wrong
        // strip time does not fail the table test; EachStripKeepsTheTimeOfItsOwnCode checks it
        // instead.
        snapshot.levels[i] = meters.getLevel ((int) i).code;
        snapshot.clip[i] = meters.isClipping ((int) i);
        snapshot.armed[i] = meters.isArmed ((int) i);
    }

    snapshot.lastMessageMs = meters.getLastMessageMs();
    return snapshot;
}

std::string describe (const Snapshot& s)
{
    std::string text;

    // A strip at level 12 that clips and is armed prints as "[12 clip armed]", and a primed one as
    // "[5]".
    for (size_t i = 0; i < 8; ++i)
        text += "[" + std::to_string (s.levels[i]) + (s.clip[i] ? " clip" : "") + (s.armed[i] ? " armed" : "") + "]";

    return text + " at " + std::to_string (s.lastMessageMs);
}

// Every strip at level 5, nothing clipping or armed, the last meter message at startMs: any
// stray write shows up against this.
void prime (McuMeters& meters)
{
    // Strip 3 gets 3 * 16 + 5 = 53, or 0x35. The highest value is 7 * 16 + 5 = 117, which still
    // fits a data byte.
    for (int strip = 0; strip < 8; ++strip)
        meters.process (juce::MidiMessage::channelPressureChange (1, strip * 16 + 5), startMs);
}

// Expects strip 0 to 7 and code 0 to 15: the largest value is then 7 * 16 + 15 = 127, the limit of
// a data byte.
void sendMeter (McuMeters& meters, int strip, int code, double nowMs)
{
    meters.process (juce::MidiMessage::channelPressureChange (1, strip * 16 + code), nowMs);
}
} // namespace

//==============================================================================
TEST (McuMeters, DecodesMetersArmsAndIgnoresEverythingElse)
{
    // Must differ from startMs, since a changed time is how a case shows that a meter message was
    // stamped. It must also stay constexpr, because the lambdas below read it without capturing
    // it.
    constexpr double now = 2000.0;

    struct Case
    {
        const char* name;
        std::vector<Bytes> messages;
        bool accepted; // what McuMeters::accepts says of each message, and so where the DAW port routes it
        // Edits a copy of the primed state, so a case names only what differs after its last
        // message.
        std::function<void (Snapshot&)> expectedChange;
    };

    // Also serves the disarming cases: their first message arms the strip and the second brings it
    // back to the primed state.
    const auto nothing = [] (Snapshot&) {};

    // In 0x3C the upper digit picks strip 3 and the lower one is code 12. Codes 14 and 15 set and
    // clear the overload without touching the level. Arming changes neither the level nor the last
    // message time, so those cases leave lastMessageMs alone. Messages cut short must be refused
    // even though their status byte alone would fit.
    const Case cases[] = {
        { "D0 3C: strip 3 at level 12", { { 0xD0, 0x3C } }, true, [] (Snapshot& s)
          { s.levels[3] = 12; s.lastMessageMs = now; } },
        { "D5 3C: any MIDI channel", { { 0xD5, 0x3C } }, true, [] (Snapshot& s)
          { s.levels[3] = 12; s.lastMessageMs = now; } },
        { "D0 1D: level 13", { { 0xD0, 0x1D } }, true, [] (Snapshot& s)
          { s.levels[1] = 13; s.lastMessageMs = now; } },
        { "D0 00: level 0", { { 0xD0, 0x00 } }, true, [] (Snapshot& s)
          { s.levels[0] = 0; s.lastMessageMs = now; } },
        { "D0 7E sets the overload", { { 0xD0, 0x7E } }, true, [] (Snapshot& s)
          { s.clip[7] = true; s.lastMessageMs = now; } },
        { "D0 7E then D0 7F clears it", { { 0xD0, 0x7E }, { 0xD0, 0x7F } }, true, [] (Snapshot& s)
          { s.lastMessageMs = now; } },
        // Arming and disarming leave the level (5 on every strip here) as it is.
        { "90 02 7F arms", { { 0x90, 0x02, 0x7F } }, true, [] (Snapshot& s)
          { s.armed[2] = true; } },
        { "90 02 01 arms", { { 0x90, 0x02, 0x01 } }, true, [] (Snapshot& s)
          { s.armed[2] = true; } },
        { "9F 07 7F arms on any channel", { { 0x9F, 0x07, 0x7F } }, true, [] (Snapshot& s)
          { s.armed[7] = true; } },
        { "90 02 00 disarms", { { 0x90, 0x02, 0x7F }, { 0x90, 0x02, 0x00 } }, true, nothing },
        { "80 02 40 disarms", { { 0x90, 0x02, 0x7F }, { 0x80, 0x02, 0x40 } }, true, nothing },
        { "note-off on a strip never armed", { { 0x80, 0x00, 0x00 } }, true, nothing },
        // A byte above 127 is no data byte, but even so the strip stays within the eight.
        { "D0 FC: strip bits masked", { { 0xD0, 0xFC } }, true, [] (Snapshot& s)
          { s.levels[7] = 12; s.lastMessageMs = now; } },
        { "90 08 7F: note 8", { { 0x90, 0x08, 0x7F } }, false, nothing },
        { "90 7F 7F: note 127", { { 0x90, 0x7F, 0x7F } }, false, nothing },
        { "90 82 7F: note byte above 127", { { 0x90, 0x82, 0x7F } }, false, nothing },
        { "B0 10 01: controller", { { 0xB0, 0x10, 0x01 } }, false, nothing },
        { "A0 03 3C: polyphonic pressure", { { 0xA0, 0x03, 0x3C } }, false, nothing },
        { "E0 00 40: pitch bend", { { 0xE0, 0x00, 0x40 } }, false, nothing },
        { "C0 03: program change", { { 0xC0, 0x03 } }, false, nothing },
        { "SysEx", { { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 0x3C, 0x7E, 0xF7 } }, false, nothing },
        { "F8: clock", { { 0xF8 } }, false, nothing },
        { "3C: a lone data byte", { { 0x3C } }, false, nothing },
        { "D0 without its value", { { 0xD0 } }, false, nothing },
        { "90 02 without its velocity", { { 0x90, 0x02 } }, false, nothing },
        { "90 without note or velocity", { { 0x90 } }, false, nothing },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own meters, so no mark left by an earlier row can hide a failure.
        McuMeters meters;
        prime (meters);
        auto expected = snapshotOf (meters);
        c.expectedChange (expected);

        for (const auto& bytes : c.messages)
        {
            EXPECT_EQ (McuMeters::accepts (messageOf (bytes)), c.accepted) << c.name;
            // Messages that accepts refuses are processed as well: process has to leave the state
            // alone by itself and may not rely on the caller having filtered.
            meters.process (messageOf (bytes), now);
        }

        const auto actual = snapshotOf (meters);
        EXPECT_TRUE (actual == expected) << c.name << "\n  expected " << describe (expected)
                                         << "\n  actual   " << describe (actual);

        // The production path decodes alike; only the time it stores comes from the clock.
        McuMeters clocked;
        prime (clocked);
        // Read after priming and before the first message, so it is a lower bound for a time
        // stored from here on.
        const auto clockBefore = juce::Time::getMillisecondCounterHiRes();

        for (const auto& bytes : c.messages)
            clocked.process (messageOf (bytes), juce::Time::getMillisecondCounterHiRes());

        auto clockedActual = snapshotOf (clocked);

        // A stamp from the real clock cannot be predicted, so it is checked against the lower
        // bound and then replaced by now to let the whole state compare. Where no stamp is
        // expected, the time must still be startMs, and the comparison below sees to that.
        if (expected.lastMessageMs == now)
        {
            EXPECT_GE (clockedActual.lastMessageMs, clockBefore) << c.name;
            clockedActual.lastMessageMs = now;
        }

        EXPECT_TRUE (clockedActual == expected) << c.name << " (production clock)\n  actual   " << describe (clockedActual);
    }
}

TEST (McuMeters, EveryChannelPressureValueStaysWithinTheStrips)
{
    // One object takes the whole sweep. Codes rise within a strip, so 14 sets the overload just
    // before 15 has to clear it.
    McuMeters meters;

    for (int value = 0; value < 256; ++value)
    {
        meters.process (messageOf ({ 0xD0, (std::uint8_t) value }), 10.0 + value);
        // Values from 128 fold back onto the eight strips: 0x9E gives 9 & 7 = strip 1 with code
        // 14.
        const auto strip = (size_t) ((value >> 4) & 7);
        const auto code = value & 15;

        if (code <= 13)
        {
            EXPECT_EQ (meters.getLevel ((int) strip).code, code) << value;
        }
        else
        {
            EXPECT_EQ (meters.isClipping ((int) strip), code == 14) << value;
        }

        // The time differs for each value, so overload codes and values above 127 must stamp it
        // too.
        EXPECT_EQ (meters.getLastMessageMs(), 10.0 + value);
    }
}

TEST (McuMeters, EachStripKeepsTheTimeOfItsOwnCode)
{
    McuMeters meters;
    sendMeter (meters, 0, 12, startMs);
    sendMeter (meters, 1, 12, startMs + 600.0);
    // Strip 0 must therefore keep startMs as its level time, although this message comes 600 ms
    // later.
    sendMeter (meters, 0, 14, startMs + 600.0); // an overload mark is no new code

    EXPECT_EQ (meters.getLevel (0).code, 12);
    EXPECT_NEAR (meters.getLevel (0).timeMs, startMs, 1.0e-3);
    EXPECT_NEAR (meters.getLevel (1).timeMs, startMs + 600.0, 1.0e-3);
    EXPECT_EQ (meters.getLastMessageMs(), startMs + 600.0);

    // Strips outside the eight read as nothing.
    for (const auto strip : { -1, 8 })
    {
        EXPECT_EQ (meters.getLevel (strip).code, 0);
        EXPECT_EQ (meters.getLevel (strip).timeMs, 0.0);
        EXPECT_FALSE (meters.isClipping (strip));
        EXPECT_FALSE (meters.isArmed (strip));
    }
}

TEST (McuMeters, DecodingNeverAllocates)
{
    // Built before counting starts, since growing the vector and holding the ten-byte SysEx may
    // both allocate.
    std::vector<juce::MidiMessage> messages;

    for (const auto& bytes : std::vector<Bytes> { { 0xD0, 0x3C },
                                                  { 0xD3, 0x7E },
                                                  { 0x90, 0x02, 0x7F },
                                                  { 0x80, 0x02, 0x40 },
                                                  { 0xB0, 0x10, 0x01 },
                                                  { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 0x3C, 0x7E, 0xF7 } })
        messages.push_back (messageOf (bytes));

    McuMeters meters;
    long allocations = 0;

    {
        // Counts until the end of this block. The total is read inside it and checked outside,
        // which keeps allocations made by the assertions out of it.
        ScopedAllocationCounter counter;

        for (const auto& message : messages)
        {
            if (McuMeters::accepts (message))
            {
                meters.process (message, juce::Time::getMillisecondCounterHiRes());
                meters.process (message, startMs);
            }
        }

        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    // Shows that the messages really were decoded, so the zero count does not come from work that
    // was skipped.
    EXPECT_EQ (meters.getLevel (3).code, 12);
}

// An overload the host sets is kept for the picture until it takes it, even when the host clears
// it again at once; a clear or a level is no overload set.
TEST (McuMeters, OverloadsSetAreKeptUntilTaken)
{
    McuMeters meters;
    meters.process (messageOf ({ 0xD0, 0x3E }), startMs); // strip 3 overload
    meters.process (messageOf ({ 0xD0, 0x3F }), startMs); // and cleared
    meters.process (messageOf ({ 0xD0, 0x7E }), startMs); // strip 7 overload
    meters.process (messageOf ({ 0xD0, 0x5F }), startMs); // strip 5 cleared, never set
    meters.process (messageOf ({ 0xD0, 0x1C }), startMs); // strip 1 at level 12

    EXPECT_FALSE (meters.isClipping (3));
    // One bit per strip: 8 for strip 3 and 128 for strip 7, 136 together. Strip 3 is in it
    // although it no longer clips.
    EXPECT_EQ (meters.takeOverloadsSet(), (1 << 3) | (1 << 7));
    EXPECT_EQ (meters.takeOverloadsSet(), 0);
    EXPECT_TRUE (meters.isClipping (7)) << "taking them leaves the host's state alone";
}
