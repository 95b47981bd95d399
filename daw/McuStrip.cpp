// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuStrip.h"

#include <algorithm>
#include <cmath>

namespace glow
{

namespace
{
    // Marks an armed channel at its quiet-end pad, whatever the colour scheme.
    constexpr std::uint8_t armColour = 0x1F;

    // The meter codes 1..13 whose top lit pad is at this position; hi < lo when there are none.
    void bandForPosition (int position, int& lo, int& hi) noexcept
    {
        lo = 15;
        hi = -1;

        for (int code = 1; code <= McuMeters::maxLevelCode; ++code)
        {
            if (McuStrip::darkPadsForCode[(size_t) code] == position)
            {
                lo = std::min (lo, code);
                hi = std::max (hi, code);
            }
        }
    }

    // The top lit pad shows where the code lies within its position's band: the first code of a
    // band lights it at level 8, the last at full level.
    std::uint8_t colourForLevel (std::uint8_t base, int position, std::uint8_t code) noexcept
    {
        int lo = 0, hi = 0;
        bandForPosition (position, lo, hi);

        if (hi <= lo)
            return base;

        const auto span = hi - lo;
        const auto k = std::clamp ((int) code - lo, 0, span);
        return Color::withBrightnessScaled (base, 8 + (k * 7) / span, 15);
    }

    // A display level as the meter code it shows: rounded to the nearest, at most the top code.
    std::uint8_t codeOf (double displayLevel) noexcept
    {
        return (std::uint8_t) std::min ((int) (displayLevel + 0.5), McuMeters::maxLevelCode);
    }

    // The top lit position of a display level; 8 (none) below half a code.
    int topPositionOf (double displayLevel) noexcept
    {
        return displayLevel >= 0.5 ? McuStrip::topRowForCode (codeOf (displayLevel)) : 8;
    }

    // What the surface shows for a code left alone: the code itself for the first 300 ms after it
    // arrived, then one whole code lower for every further 150 ms begun. The hold rides out a
    // resend that a busy host delivers late; whole steps keep a code exactly as sent until then,
    // where a fraction would round a strip down a code late in each resend interval, a flicker of
    // its top pad. A code stamped a moment after the tick read the clock counts as just arrived.
    double decayedLevel (McuMeters::Level level, double nowMs) noexcept
    {
        const auto elapsedMs = std::max (0.0, nowMs - level.timeMs);

        if (elapsedMs < McuStrip::decayHoldMs)
            return (double) level.code;

        const auto codesFallen = 1.0 + std::floor ((elapsedMs - McuStrip::decayHoldMs) / McuStrip::decayMsPerCode);
        return std::max (0.0, (double) level.code - codesFallen);
    }
} // namespace

//==============================================================================
void McuStrip::step (Report report, double nowMs, double seconds, double peakHoldSeconds) noexcept
{
    const auto target = decayedLevel ({ report.code, report.timeMs }, nowMs);
    displayLevel = target >= displayLevel ? target : std::max (target, displayLevel - fallCodesPerSecond * seconds);
    stepHeldLevel (seconds, peakHoldSeconds);

    overload = report.overload;
    armed = report.armed;
}

// An infinite hold never runs out.
void McuStrip::stepHeldLevel (double seconds, double peakHoldSeconds) noexcept
{
    if (peakHoldSeconds <= 0.0)
    {
        heldLevel = displayLevel;
        holdSecondsLeft = 0.0;
        return;
    }

    if (displayLevel >= heldLevel)
    {
        heldLevel = displayLevel;
        holdSecondsLeft = peakHoldSeconds;
        return;
    }

    holdSecondsLeft -= seconds;

    if (! (holdSecondsLeft > 0.0))
        heldLevel = displayLevel;
}

void McuStrip::reset() noexcept
{
    heldLevel = displayLevel;
    holdSecondsLeft = 0.0;
    overloadLatched = false;
}

//==============================================================================
int McuStrip::topRowForCode (std::uint8_t code) noexcept
{
    return code <= McuMeters::maxLevelCode ? darkPadsForCode[code] : 8;
}

McuStrip::Cells McuStrip::paint() const noexcept
{
    return paint (displayLevel, overload, armed, getMarks());
}

McuStrip::Cells McuStrip::paint (double level, bool overloaded, bool recordArmed, Marks marks) noexcept
{
    const auto scheme = ColorScheme::classic();
    MeterColumn column;

    if (level >= 0.5)
    {
        const auto code = codeOf (level);
        column.litFrom = topRowForCode (code);

        if (column.litFrom < 8)
            column.topLitColour = colourForLevel (scheme.rowColors[(size_t) column.litFrom], column.litFrom, code);

        column.clip = overloaded;
    }

    column.peakRow = topPositionOf (marks.heldLevel);
    column.clip = column.clip || marks.overloadLatched;

    auto cells = column.paint (scheme);

    if (recordArmed)
        cells[7] = armColour;

    return cells;
}

} // namespace glow
