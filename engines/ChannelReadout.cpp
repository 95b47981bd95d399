// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ChannelReadout.h"

#include "engines/MeterColumn.h"

namespace glow
{

namespace
{
    bool showsPeak (MeterStyle style, const MeterEngine::Settings& settings) noexcept
    {
        return settings.peakHoldSeconds > 0.0f && style != MeterStyle::butterfly;
    }

    // Only the Strips style shows a clip that is not latched: the bar styles keep their look.
    bool showsClip (MeterStyle style, const MeterEngine::Settings& settings, const MeterEngine::ChannelLevels& levels) noexcept
    {
        if (style == MeterStyle::butterfly)
            return false;

        if (settings.latchClip)
            return levels.clipLatched;

        return style == MeterStyle::strips && levels.isAtFullScale();
    }
} // namespace

ChannelReadout ChannelReadout::read (const MeterEngine& meter, int channel, MeterStyle style) noexcept
{
    const auto scheme = ColorScheme::classic();
    ChannelReadout readout;

    if (channel < 0 || channel >= MeterEngine::maxChannels)
    {
        readout.cells.fill (scheme.offColor);
        return readout;
    }

    const auto levels = meter.getChannelLevels (channel);
    const auto settings = meter.getSettings();
    const MeterScale scale { settings.minDb, settings.maxDb };
    readout.levelDb = MeterScale::toDb (levels.level);
    readout.peakDb = MeterScale::toDb (levels.peak);

    MeterColumn column;
    column.litFrom = scale.rowOf (readout.levelDb);
    column.peakRow = showsPeak (style, settings) ? scale.rowOf (readout.peakDb) : MeterColumn::none;
    column.clip = showsClip (style, settings, levels);
    readout.cells = column.paint (scheme);
    return readout;
}

} // namespace glow
