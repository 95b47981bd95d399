// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/AudioPicture.h"

#include "engines/ChannelReadout.h"

#include <algorithm>

namespace glow
{

// Builds the meter picture in one of two ways. The butterfly style hands the whole grid to its
// engine, which adds history; other styles start from an empty grid and repeat each channel's
// readout across its columns.
Grid8x8 buildAudioPicture (const MeterEngine& meter, const ButterflyEngine& butterfly, const AudioPictureOptions& options) noexcept
{
    if (options.style == MeterStyle::butterfly)
        return butterfly.buildGrid (meter, options.orientation, options.mono);

    Grid8x8 grid {};

    // Capped at the meter's channel count; zero or a negative number leaves the grid empty.
    for (int channel = 0; channel < std::min (options.numChannels, MeterEngine::maxChannels); ++channel)
    {
        const auto columns = meterColumns (options.style, channel);

        if (columns.count == 0) // a channel beyond those the style shows
            continue;

        const auto cells = ChannelReadout::read (meter, channel, options.style).cells;

        for (int column = columns.first; column < columns.first + columns.count; ++column)
            placeColumn (grid, cells, column, options.orientation);
    }

    return grid;
}

} // namespace glow
