// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/MeterEngine.h"

#include <cstdint>

namespace glow
{

// Where the audio picture places its meters (see meterColumns). The value is the choice index of
// the meterStyle parameter.
enum class MeterStyle : std::int32_t
{
    left = 0,
    center = 1,
    right = 2,
    wide = 3,
    butterfly = 4,
    strips = 5
};

// The columns of the upright grid that show one channel's meter: `count` columns from `first`.
struct ColumnSpan
{
    int first = 0;
    int count = 0;
};

// Left, Center and Right give channel c (0 or 1) the one column 3 * style + c; Wide gives channel 0
// the left four columns and channel 1 the right four; Strips gives channel c (0..7) column c.
// Butterfly, which paints the whole grid from its history, and any other value give none.
// buildAudioPicture places the meters by this rule, and a press on a pad finds its meter by it.
constexpr ColumnSpan meterColumns (MeterStyle style, int channel) noexcept
{
    if (channel < 0)
        return {};

    switch (style)
    {
        case MeterStyle::left:
        case MeterStyle::center:
        case MeterStyle::right:
            return channel < 2 ? ColumnSpan { 3 * (int) style + channel, 1 } : ColumnSpan {};
        case MeterStyle::wide:
            return channel < 2 ? ColumnSpan { 4 * channel, 4 } : ColumnSpan {};
        case MeterStyle::strips:
            return channel < MeterEngine::maxChannels ? ColumnSpan { channel, 1 } : ColumnSpan {};
        case MeterStyle::butterfly:
            break;
    }

    return {};
}

// How many input channels a style shows: eight in Strips, two (the first one or both) in the others.
constexpr int maxMeteredChannels (MeterStyle style) noexcept
{
    return style == MeterStyle::strips ? MeterEngine::maxChannels : 2;
}

// The channel whose meter takes this column of the upright picture in a style (the inverse of
// meterColumns), or -1 where no meter is: the dark columns, every column of the Butterfly, and
// columns outside 0..7.
constexpr int channelInColumn (MeterStyle style, int uprightColumn) noexcept
{
    for (int channel = 0; channel < MeterEngine::maxChannels; ++channel)
    {
        const auto span = meterColumns (style, channel);

        if (uprightColumn >= span.first && uprightColumn < span.first + span.count)
            return channel;
    }

    return -1;
}

} // namespace glow
