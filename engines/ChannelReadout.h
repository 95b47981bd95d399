// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/MeterEngine.h"
#include "engines/MeterLayout.h"
#include "engines/MeterScale.h"

#include <array>
#include <cstdint>

namespace glow
{

// A channel's meter column, ready to draw. cells[0] is the top (loud) cell, cells[7] the bottom.
struct ChannelReadout
{
    std::array<std::uint8_t, 8> cells {};
    float levelDb = MeterScale::silenceDb;
    float peakDb = MeterScale::silenceDb;

    // Any thread; never allocates or locks. A channel of the meter as a style shows it, on the
    // meter's scale (its minDb..maxDb) in the classic colours: the lit bar, the held peak's cell
    // in the peak colour where the bar does not reach it (while a hold time is set), and the clip
    // mark, cell 0 in the peak colour, while a clip is latched or, in the Strips style without
    // latching, while the level is at or above full scale. The Butterfly style, a picture of the
    // past already, shows neither peak nor clip. A channel outside 0..maxChannels - 1 reads as an
    // unlit column at -100 dB.
    static ChannelReadout read (const MeterEngine& meter, int channel, MeterStyle style) noexcept;
};

} // namespace glow
