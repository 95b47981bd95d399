// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeterPicture.h"

#include "device/Orientation.h"
#include "engines/MeterColumn.h"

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
            if (McuMeterPicture::darkPadsForCode[(size_t) code] == position)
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
        return displayLevel >= 0.5 ? McuMeterPicture::topRowForCode (codeOf (displayLevel)) : 8;
    }

    // What the surface shows for a code left alone: the code itself for the first 300 ms after it
    // arrived, then one whole code lower for every further 150 ms begun. The hold rides out a
    // resend that a busy host delivers late; whole steps keep a code exactly as sent until then,
    // where a fraction would round a strip down a code late in each resend interval, a flicker of
    // its top pad. A code stamped a moment after the tick read the clock counts as just arrived.
    double decayedLevel (McuMeters::Level level, double nowMs) noexcept
    {
        const auto elapsedMs = std::max (0.0, nowMs - level.timeMs);

        if (elapsedMs < McuMeterPicture::decayHoldMs)
            return (double) level.code;

        const auto codesFallen = 1.0 + std::floor ((elapsedMs - McuMeterPicture::decayHoldMs) / McuMeterPicture::decayMsPerCode);
        return std::max (0.0, (double) level.code - codesFallen);
    }
} // namespace

//==============================================================================
Grid8x8 McuMeterPicture::paint (const McuMeters& meters, double nowMs) noexcept
{
    Grid8x8 picture {};

    if (! isConnected (meters, nowMs))
        return picture;

    advanceDisplayLevels (meters, nowMs);

    // Strip n is column n of the upright picture, its loud end at the top.
    for (int strip = 0; strip < McuMeters::numStrips; ++strip)
    {
        if (latchOn && meters.isClipping (strip))
            overloadsLatched[(size_t) strip] = true;

        placeColumn (picture,
                     paintStrip (displayLevels[(size_t) strip], meters.isClipping (strip), meters.isArmed (strip), getMarks (strip)),
                     strip,
                     Orientation::bottomToTop);
    }

    return picture;
}

bool McuMeterPicture::isConnected (const McuMeters& meters, double nowMs) noexcept
{
    const auto last = meters.getLastMessageMs();
    return last != 0.0 && nowMs - last <= silenceTimeoutMs;
}

void McuMeterPicture::advanceDisplayLevels (const McuMeters& meters, double nowMs) noexcept
{
    // The first tick after construction applies no fall; after a silent spell the whole elapsed
    // time is applied at once.
    const auto seconds = lastUpdateMs > 0.0 ? (nowMs - lastUpdateMs) / 1000.0 : 0.0;
    lastUpdateMs = nowMs;
    const auto fall = fallCodesPerSecond * seconds;

    for (size_t strip = 0; strip < displayLevels.size(); ++strip)
    {
        const auto target = decayedLevel (meters.getLevel ((int) strip), nowMs);
        auto& display = displayLevels[strip];
        display = target >= display ? target : std::max (target, display - fall);
        advanceHeldLevel (strip, seconds);
    }
}

// The peak pad follows every new high at once and holds it; once the hold is over it falls back to
// the current level. An infinite hold never runs out.
void McuMeterPicture::advanceHeldLevel (size_t strip, double seconds) noexcept
{
    auto& held = heldLevels[strip];
    auto& holdLeft = holdSecondsLeft[strip];
    const auto display = displayLevels[strip];

    if (peakHoldSeconds <= 0.0)
    {
        held = display;
        holdLeft = 0.0;
        return;
    }

    if (display >= held)
    {
        held = display;
        holdLeft = peakHoldSeconds;
        return;
    }

    holdLeft -= seconds;

    if (! (holdLeft > 0.0))
        held = display;
}

//==============================================================================
void McuMeterPicture::setPeakHoldSeconds (double seconds) noexcept
{
    peakHoldSeconds = seconds > 0.0 ? seconds : 0.0;
}

void McuMeterPicture::setOverloadLatch (bool latch) noexcept
{
    if (! latch)
        overloadsLatched.fill (false);

    latchOn = latch;
}

void McuMeterPicture::latchOverloads (std::uint8_t strips) noexcept
{
    if (! latchOn)
        return;

    for (size_t strip = 0; strip < overloadsLatched.size(); ++strip)
        if ((strips >> strip) & 1u)
            overloadsLatched[strip] = true;
}

void McuMeterPicture::resetMeter (int strip) noexcept
{
    if (strip < 0 || strip >= McuMeters::numStrips)
        return;

    const auto s = (size_t) strip;
    heldLevels[s] = displayLevels[s];
    holdSecondsLeft[s] = 0.0;
    overloadsLatched[s] = false;
}

void McuMeterPicture::resetAllMeters() noexcept
{
    for (int strip = 0; strip < McuMeters::numStrips; ++strip)
        resetMeter (strip);
}

McuMeterPicture::StripMarks McuMeterPicture::getMarks (int strip) const noexcept
{
    if (strip < 0 || strip >= McuMeters::numStrips)
        return {};

    return { heldLevels[(size_t) strip], overloadsLatched[(size_t) strip] };
}

double McuMeterPicture::getDisplayLevel (int strip) const noexcept
{
    return strip >= 0 && strip < McuMeters::numStrips ? displayLevels[(size_t) strip] : 0.0;
}

int McuMeterPicture::topRowForCode (std::uint8_t code) noexcept
{
    return code <= McuMeters::maxLevelCode ? darkPadsForCode[code] : 8;
}

//==============================================================================
McuMeterPicture::ChannelStrip McuMeterPicture::paintStrip (double displayLevel, bool overload, bool recordArmed) noexcept
{
    return paintStrip (displayLevel, overload, recordArmed, {});
}

McuMeterPicture::ChannelStrip McuMeterPicture::paintStrip (double displayLevel, bool overload, bool recordArmed, StripMarks marks) noexcept
{
    const auto scheme = ColorScheme::classic();
    MeterColumn column;

    if (displayLevel >= 0.5)
    {
        const auto code = codeOf (displayLevel);
        column.litFrom = topRowForCode (code);

        if (column.litFrom < 8)
            column.topLitColour = colourForLevel (scheme.rowColors[(size_t) column.litFrom], column.litFrom, code);

        column.clip = overload;
    }

    column.peakRow = topPositionOf (marks.heldLevel);
    column.clip = column.clip || marks.overloadLatched;

    auto strip = column.paint (scheme);

    if (recordArmed)
        strip[7] = armColour;

    return strip;
}

} // namespace glow
