// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/McuMeters.h"
#include "daw/McuStrip.h"
#include "device/LaunchpadProtocol.h"

#include <array>
#include <cstdint>

namespace glow
{

// The picture of the eight DAW meters: upright, strip n in column n, each meter rising from the
// bottom row, in the colours of ColorScheme::classic(), with the overload and record-arm marks.
// Each strip smooths and marks itself (McuStrip); this keeps the eight, the settings of their
// marks, and whether the host is connected at all.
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
    // The DAW counts as connected while its last meter message is at most this old.
    static constexpr double silenceTimeoutMs = 3000.0;

    McuMeterPicture() = default;

    // How long the peak pad holds the highest display level before it falls back to the current
    // level, in seconds: 0 shows no peak pad, infinity holds it until the strip is cleared.
    void setPeakHoldSeconds (double seconds) noexcept;

    // With the latch on, an overload the host sets stays until its strip is cleared, and shows
    // whatever the level; a host's clear does not take it away. Turning it off forgets what was
    // latched, and the overload shows exactly as the host sets and clears it.
    void setOverloadLatch (bool latch) noexcept;

    // The user resets a strip (0..7; any other does nothing), or all of them: the peak pad falls
    // back to the current level, its hold ends, and the latched overload goes.
    void resetMeter (int strip) noexcept;
    void resetAllMeters() noexcept;

    // Once per output tick, at the time nowMs on the meters' clock. Takes the overloads the host
    // set since the last paint (McuMeters::takeOverloadsSet), so that the latch misses none, steps
    // every strip and returns the upright picture. While no meter message has arrived for more than
    // 3000 ms, or none ever has, the picture is dark and the strips are left as they were, so the
    // first tick after a silence applies the whole fall at once.
    Grid8x8 paint (McuMeters& meters, double nowMs) noexcept;

    // A strip (0..7) as the last tick or reset left it; a strip that never moved outside 0..7.
    const McuStrip& getStrip (int strip) const noexcept;

private:
    static bool isStrip (int strip) noexcept { return strip >= 0 && strip < McuMeters::numStrips; }
    static bool isConnected (const McuMeters& meters, double nowMs) noexcept;
    static std::uint8_t stripsClipping (const McuMeters& meters) noexcept;
    void latchOverloads (std::uint8_t strips) noexcept;

    std::array<McuStrip, McuMeters::numStrips> strips {};
    double lastStepMs = 0.0; // the clock at the last tick that stepped the strips; 0 before the first
    double peakHoldSeconds = 0.0;
    bool latchOn = false;
};

} // namespace glow
