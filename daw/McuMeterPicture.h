// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/McuMeters.h"
#include "device/LaunchpadProtocol.h"

#include <array>
#include <cstdint>

namespace glow
{

// The picture of the eight DAW meters: upright, strip n in column n, each meter rising from the
// bottom row, in the colours of ColorScheme::classic(), with the overload and record-arm marks.
//
// Like the hardware surfaces it stands in for, it lowers each meter by itself: a strip holds its
// code for 300 ms after it arrived, then falls one code every 150 ms. Hosts that follow the
// protocol send a code only when the level rises above what the surface shows; hosts that resend
// the level all the time (about every 100 ms, later when the machine is busy) are shown exactly as
// they send as long as no resend comes more than 300 ms after the one before. On top of that the
// shown level rises at once and falls at most 120 codes a second.
//
// Two marks come on top, both off by default: a peak pad (the highest display level reached, held
// for a while, then back at the current level) and a latch that keeps every overload the host set
// until the user clears its strip, whatever the host sends after it.
//
// Threading: message thread only (it reads the meters, which the MIDI input thread writes, with
// relaxed loads). Never locks or allocates.
class McuMeterPicture
{
public:
    // A strip of eight colour bytes: index 0 is the loud end of the meter, 7 the quiet end.
    using ChannelStrip = std::array<std::uint8_t, 8>;

    // The DAW counts as connected while its last meter message is at most this old.
    static constexpr double silenceTimeoutMs = 3000.0;

    // The display level falls by this many meter codes per second towards its target.
    static constexpr double fallCodesPerSecond = 120.0;

    // A received code is shown as it arrived for this long, then lowers itself by one code per
    // decayMsPerCode, so the top code 12 (100 %) is gone after 1.95 s.
    static constexpr double decayHoldMs = 300.0;
    static constexpr double decayMsPerCode = 150.0;

    // Dark pads above a meter, by meter code 0..13.
    static constexpr std::array<int, McuMeters::maxLevelCode + 1> darkPadsForCode { 8, 7, 6, 5, 4, 3, 3, 2, 2, 2, 1, 1, 0, 0 };

    // What a strip shows on top of its level.
    struct StripMarks
    {
        double heldLevel = 0.0;       // the peak pad's display level; below half a code there is none
        bool overloadLatched = false; // the loud-end pad red whatever the level
    };

    McuMeterPicture() = default;

    // How long the peak pad holds the highest display level before it falls back to the current
    // level, in seconds: 0 shows no peak pad, infinity holds it until the strip is cleared.
    void setPeakHoldSeconds (double seconds) noexcept;

    // With the latch on, an overload the host sets stays until its strip is cleared, and shows
    // whatever the level; a host's clear does not take it away. Turning it off forgets what was
    // latched, and the overload shows exactly as the host sets and clears it.
    void setOverloadLatch (bool latch) noexcept;

    // Before each paint: the strips whose overload the host set since the last call, bit n for
    // strip n (McuMeters::takeOverloadsSet). Ignored while the latch is off.
    void latchOverloads (std::uint8_t strips) noexcept;

    // The user clears a strip (0..7; any other does nothing), or all of them: the peak pad falls
    // back to the current level, its hold ends, and the latched overload goes.
    void resetMeter (int strip) noexcept;
    void resetAllMeters() noexcept;

    // Once per output tick, at the time nowMs on the meters' clock. Smooths the levels (instant
    // rise, a fall of 120 codes per second since the previous connected tick, towards each strip's
    // received code, held for 300 ms after it arrived and then lowered by one code per 150 ms) and
    // returns the upright picture. While no meter message has arrived for more than 3000 ms, or
    // none ever has, the picture is dark and the display levels are left as they were, so the
    // first tick after a silence applies the whole fall at once.
    Grid8x8 paint (const McuMeters& meters, double nowMs) noexcept;

    // darkPadsForCode[code] for 0..13, 8 (nothing lit) for any other code.
    static int topRowForCode (std::uint8_t code) noexcept;

    // The strip of one display level (a meter code, rounded to the nearest) with its marks: a
    // level below half a code is dark, without the overload mark; an overload shows the loud-end
    // pad red; an armed strip has its quiet-end pad red whatever the level (the level it records at
    // is what its user needs to see).
    static ChannelStrip paintStrip (double displayLevel, bool overload, bool recordArmed) noexcept;

    // As above, with a peak pad in the scheme's peak colour at the held level's top pad where the
    // level leaves it dark, and a latched overload's red loud-end pad whatever the level.
    static ChannelStrip paintStrip (double displayLevel, bool overload, bool recordArmed, StripMarks marks) noexcept;

    // A strip's smoothed meter code as the last connected tick left it; 0 outside 0..7.
    double getDisplayLevel (int strip) const noexcept;

    // A strip's marks as the last tick or clear left them; none outside 0..7.
    StripMarks getMarks (int strip) const noexcept;

private:
    std::array<double, McuMeters::numStrips> displayLevels {};
    std::array<double, McuMeters::numStrips> heldLevels {};
    std::array<double, McuMeters::numStrips> holdSecondsLeft {};
    std::array<bool, McuMeters::numStrips> overloadsLatched {};
    double lastUpdateMs = 0.0; // 0: no connected tick yet
    double peakHoldSeconds = 0.0;
    bool latchOn = false;

    static bool isConnected (const McuMeters& meters, double nowMs) noexcept;
    void advanceDisplayLevels (const McuMeters& meters, double nowMs) noexcept;
    void advanceHeldLevel (size_t strip, double seconds) noexcept;
};

} // namespace glow
