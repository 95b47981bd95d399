// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/MeterColumn.h"

namespace glow
{

MeterColumn::Cells MeterColumn::paint (const ColorScheme& scheme) const noexcept
{
    Cells cells {};

    for (int row = 0; row < 8; ++row)
    {
        auto& cell = cells[(size_t) row];

        // The lit colour wins where the peak's cell meets the level.
        if (row >= litFrom)
            cell = row == litFrom && topLitColour ? *topLitColour : scheme.rowColors[(size_t) row];
        else if (row == peakRow)
            cell = scheme.peakColor;
        else
            cell = scheme.offColor;
    }

    if (clip)
        cells[0] = scheme.peakColor;

    return cells;
}

} // namespace glow
