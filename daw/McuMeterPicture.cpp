// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeterPicture.h"

#include "device/Orientation.h"

namespace glow
{

Grid8x8 McuMeterPicture::paint (McuMeters& meters, double nowMs) noexcept
{
    // An overload the host set and cleared between two ticks is latched all the same, and one it
    // still holds is latched too (the latch may have been turned on, or the strip cleared, since
    // it was set).
    // The overloads set since the last tick are taken whether or not they are latched, so that
    // turning the latch on never latches an old one.
    const auto connected = isConnected (meters, nowMs);
    const auto overloadsSet = meters.takeOverloadsSet();

    if (latchOn)
        latchOverloads ((std::uint8_t) (overloadsSet | (connected ? stripsClipping (meters) : 0)));

    if (! connected)
        return {};

    // The first tick after construction applies no fall; after a silent spell the whole elapsed
    // time is applied at once. One clock for all strips, read once: a tick is 8 ms.
    const auto seconds = lastStepMs > 0.0 ? (nowMs - lastStepMs) / 1000.0 : 0.0;
    lastStepMs = nowMs;

    // Strip n is column n of the upright picture, its loud end at the top.
    Grid8x8 picture {};

    for (int n = 0; n < McuMeters::numStrips; ++n)
    {
        const auto level = meters.getLevel (n);
        auto& strip = strips[(size_t) n];
        strip.step ({ level.code, meters.isClipping (n), meters.isArmed (n), level.timeMs }, nowMs, seconds, peakHoldSeconds);
        placeColumn (picture, strip.paint(), n, Orientation::bottomToTop);
    }

    return picture;
}

bool McuMeterPicture::isConnected (const McuMeters& meters, double nowMs) noexcept
{
    const auto last = meters.getLastMessageMs();
    return last != 0.0 && nowMs - last <= silenceTimeoutMs;
}

std::uint8_t McuMeterPicture::stripsClipping (const McuMeters& meters) noexcept
{
    std::uint8_t clipping = 0;

    for (int n = 0; n < McuMeters::numStrips; ++n)
        if (meters.isClipping (n))
            clipping = (std::uint8_t) (clipping | (1u << n));

    return clipping;
}

void McuMeterPicture::latchOverloads (std::uint8_t stripBits) noexcept
{
    for (size_t n = 0; n < strips.size(); ++n)
        if ((stripBits >> n) & 1u)
            strips[n].latchOverload();
}

//==============================================================================
void McuMeterPicture::setPeakHoldSeconds (double seconds) noexcept
{
    peakHoldSeconds = seconds > 0.0 ? seconds : 0.0;
}

void McuMeterPicture::setOverloadLatch (bool latch) noexcept
{
    if (! latch)
        for (auto& strip : strips)
            strip.forgetLatchedOverload();

    latchOn = latch;
}

void McuMeterPicture::resetMeter (int strip) noexcept
{
    if (isStrip (strip))
        strips[(size_t) strip].reset();
}

void McuMeterPicture::resetAllMeters() noexcept
{
    for (auto& strip : strips)
        strip.reset();
}

const McuStrip& McuMeterPicture::getStrip (int strip) const noexcept
{
    static const McuStrip none;
    return isStrip (strip) ? strips[(size_t) strip] : none;
}

} // namespace glow
