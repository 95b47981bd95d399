// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MeterClearing.h"

namespace glow
{

// Turns pad presses into cleared meters. The pressed pads are first reduced to a set of upright
// columns, and each column in it is then cleared once, in the DAW port's strips or in the
// processor's own meters, whichever mode is active at that moment.
MeterClearing::MeterClearing (AppProcessor& processorToUse, DawPort& dawPortToUse)
    : processor (processorToUse)
    , dawPort (dawPortToUse)
{
}

bool MeterClearing::applyPresses (PadPresses::Taken presses)
{
    // Clearing everything covers any single pads pressed as well, so they are not looked at.
    if (presses.clearAll)
    {
        clearAll();
        return true;
    }

    const auto columns = columnsPressed (presses.pads, processor.getOrientation());

    for (int column = 0; column < 8; ++column)
        if ((columns >> column) & 1u)
            clearColumn (column);

    return columns != 0;
}

void MeterClearing::clearColumn (int uprightColumn)
{
    if (uprightColumn < 0 || uprightColumn > 7)
        return;

    if (processor.isDawMode())
        dawPort.clearStrip (uprightColumn);
    else
        processor.clearMeterColumn (uprightColumn);
}

void MeterClearing::clearAll()
{
    if (processor.isDawMode())
        dawPort.clearAllStrips();
    else
        processor.clearAllMeters();
}

// Bit n of the result stands for upright column n: pads in columns 0 and 3 give 1 + 8 = 9, however
// many were pressed in each.
std::uint8_t MeterClearing::columnsPressed (std::uint64_t pads, Orientation orientation) noexcept
{
    std::uint8_t columns = 0;

    for (int bit = 0; bit < 64; ++bit)
    {
        if (((pads >> bit) & 1u) == 0)
            continue;

        const auto pad = (std::uint8_t) PadPresses::padOfBit (bit);
        const auto column = uprightColumnAt (XYLayout::rowOfNote (pad), XYLayout::colOfNote (pad), orientation);

        // A negative column marks a pad that belongs to none, and shifting by it would be
        // undefined.
        if (column >= 0)
            columns = (std::uint8_t) (columns | (1u << column));
    }

    return columns;
}

} // namespace glow
