// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ChannelReadout.h"

#include "engines/MeterColumn.h"

namespace glow
{

namespace
{
    // Built once: every readout paints in the same colours.
    const ColorScheme scheme = ColorScheme::classic();

    bool showsPeak (const MeterEngine& meter, MeterStyle style) noexcept
    {
        return meter.getPeakHoldSeconds() > 0.0f && style != MeterStyle::butterfly;
    }

    // Only the Strips style shows a clip that is not latched: the bar styles keep their look.
    bool showsClip (const MeterEngine& meter, MeterStyle style, const MeterEngine::ChannelLevels& levels) noexcept
    {
        if (style == MeterStyle::butterfly)
            return false;

        if (meter.isLatchingClips())
            return levels.clipLatched;

        return style == MeterStyle::strips && levels.isAtFullScale();
    }
} // namespace

ChannelReadout ChannelReadout::read (const MeterEngine& meter, int channel, MeterStyle style) noexcept
{
    ChannelReadout readout;

    if (channel < 0 || channel >= MeterEngine::maxChannels)
    {
        readout.cells.fill (scheme.offColor);
        return readout;
    }

    const auto levels = meter.getChannelLevels (channel);
    const MeterScale scale { meter.getMinDb(), meter.getMaxDb() };
    readout.levelDb = MeterScale::toDb (levels.level);
    readout.peakDb = MeterScale::toDb (levels.peak);

    MeterColumn column;
    column.litFrom = scale.rowOf (readout.levelDb);
    column.peakRow = showsPeak (meter, style) ? scale.rowOf (readout.peakDb) : MeterColumn::none;
    column.clip = showsClip (meter, style, levels);
    readout.cells = column.paint (scheme);
    return readout;
}

} // namespace glow
