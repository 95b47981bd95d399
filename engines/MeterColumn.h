// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace glow
{

// One meter's column of eight cells as every meter of the grid shows it, the audio meters and the
// DAW strips alike: the cells from litFrom down lit in the scheme's row colours, the held peak's
// cell in the peak colour where no lit cell covers it, and the top cell in the peak colour while a
// clip is marked. A plain value; what each meter measures decides the fields, this draws them.
struct MeterColumn
{
    using Cells = std::array<std::uint8_t, 8>;

    static constexpr int none = 8;

    int litFrom = none; // the topmost lit cell, 0 (top) to 7; none when the meter is dark
    int peakRow = none; // the held peak's cell; none when no peak is shown
    bool clip = false;  // the top cell marks a clip, whatever lies under it

    // The top lit cell's colour when it is not its row's own (a DAW strip dims it between codes).
    std::optional<std::uint8_t> topLitColour;

    // cells[0] is the top (loud) cell, cells[7] the bottom. Inline: every meter paints its column
    // on each frame or tick.
    Cells paint (const ColorScheme& scheme) const noexcept
    {
        Cells cells;
        cells.fill (scheme.offColor);

        const auto lit = std::clamp (litFrom, 0, none);

        for (int row = lit; row < none; ++row)
            cells[(size_t) row] = scheme.rowColors[(size_t) row];

        if (litFrom == lit && lit < none && topLitColour)
            cells[(size_t) lit] = *topLitColour;

        // The lit colour wins where the peak's cell meets the level.
        if (peakRow >= 0 && peakRow < lit)
            cells[(size_t) peakRow] = scheme.peakColor;

        if (clip)
            cells[0] = scheme.peakColor;

        return cells;
    }
};

} // namespace glow
