// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/McuMeters.h"
#include "engines/MeterColumn.h"

#include <array>
#include <cstdint>

namespace glow
{

// One DAW channel strip as the pads show it: its display level, smoothed from the codes the host
// sends; its peak pad's held level and what is left of the hold; the overload latched until the
// user clears it; and the host's overload and record-arm states as the last step read them.
//
// Like the hardware surfaces it stands in for, a strip lowers its meter by itself: a received code
// is shown as it arrived for 300 ms, then falls one code every 150 ms. Hosts that follow the
// protocol send a code only when the level rises above what the surface shows; hosts that resend
// the level all the time (about every 100 ms, later when the machine is busy) are shown exactly as
// they send as long as no resend comes more than 300 ms after the one before. On top of that the
// shown level rises at once and falls at most 120 codes a second.
//
// A plain value for the message thread; never locks or allocates.
class McuStrip
{
public:
    // Eight colour bytes: index 0 is the loud end of the meter, 7 the quiet end.
    using Cells = MeterColumn::Cells;

    // The display level falls by this many meter codes per second towards its target.
    static constexpr double fallCodesPerSecond = 120.0;

    // A received code is shown as it arrived for this long, then lowers itself by one code per
    // decayMsPerCode, so the top code 12 (100 %) is gone after 1.95 s.
    static constexpr double decayHoldMs = 300.0;
    static constexpr double decayMsPerCode = 150.0;

    // Dark pads above a meter, by meter code 0..13.
    static constexpr std::array<int, McuMeters::maxLevelCode + 1> darkPadsForCode { 8, 7, 6, 5, 4, 3, 3, 2, 2, 2, 1, 1, 0, 0 };

    // What the host last reported for the strip, as McuMeters keeps it: the level's code and the
    // time it arrived, the overload and the arm. Sixteen bytes, so that a step takes it in
    // registers: the tick steps eight strips 120 times a second.
    struct Report
    {
        std::uint8_t code = 0;
        bool overload = false;
        bool armed = false;
        double timeMs = 0.0; // 0 before any code arrived
    };

    // What a strip shows on top of its level.
    struct Marks
    {
        double heldLevel = 0.0;       // the peak pad's display level; below half a code there is none
        bool overloadLatched = false; // the loud-end pad red whatever the level
    };

    // One tick while the host is connected, at nowMs on the meters' clock, seconds after the
    // previous one. The display level rises at once to the received code as the decay has lowered
    // it by now, or falls towards it by 120 codes a second. The peak pad follows every new high at
    // once and holds it for peakHoldSeconds (0: no peak pad; infinity: until cleared), then falls
    // back to the level.
    void step (Report report, double nowMs, double seconds, double peakHoldSeconds) noexcept;

    // The overload stays red until the strip is cleared or the latch is turned off.
    void latchOverload() noexcept { overloadLatched = true; }
    void forgetLatchedOverload() noexcept { overloadLatched = false; }

    // The user's reset: the peak pad falls back to the current level, its hold ends, and the
    // latched overload goes.
    void reset() noexcept;

    // The strip as the last step left it.
    Cells paint() const noexcept;

    // The strip of one display level (a meter code, rounded to the nearest) with its marks: a
    // level below half a code is dark, without the overload mark; an overload shows the loud-end
    // pad red; a peak pad in the scheme's peak colour sits at the held level's top pad where the
    // level leaves it dark; a latched overload's loud-end pad is red whatever the level; an armed
    // strip has its quiet-end pad red whatever the level (the level it records at is what its user
    // needs to see).
    static Cells paint (double level, bool overloaded, bool recordArmed, Marks marks) noexcept;

    // darkPadsForCode[code] for 0..13, 8 (nothing lit) for any other code.
    static int topRowForCode (std::uint8_t code) noexcept;

    // The smoothed meter code as the last step left it.
    double getDisplayLevel() const noexcept { return displayLevel; }

    Marks getMarks() const noexcept { return { heldLevel, overloadLatched }; }

private:
    void stepHeldLevel (double seconds, double peakHoldSeconds) noexcept;

    double displayLevel = 0.0;
    double heldLevel = 0.0;
    double holdSecondsLeft = 0.0;
    bool overloadLatched = false;
    bool overload = false; // the host's, as the last step read it
    bool armed = false;
};

} // namespace glow
