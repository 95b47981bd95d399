// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/MeterReset.h"

namespace glow
{

// Turns a batch of pad presses into a set of upright columns and sends each column's reset to the
// DAW strips or the audio meters, whichever the processor's DAW mode selects at that moment.
MeterReset::MeterReset (AppProcessor& processorToUse, DawSurface& dawSurfaceToUse)
    : processor (processorToUse)
    , dawSurface (dawSurfaceToUse)
{
}

bool MeterReset::applyPresses (PadPresses::Taken presses)
{
    // A reset of all meters covers every column, so the single presses taken with it are dropped.
    if (presses.resetAll)
    {
        resetAllMeters();
        return true;
    }

    const auto columns = columnsPressed (presses.pads, processor.getOrientation());

    for (int column = 0; column < 8; ++column)
        if ((columns >> column) & 1u)
            resetMeter (column);

    return columns != 0;
}

void MeterReset::resetMeter (int uprightColumn)
{
    if (uprightColumn < 0 || uprightColumn > 7)
        return;

    if (processor.isDawMode())
        dawSurface.resetMeter (uprightColumn);
    else
        processor.resetMeter (uprightColumn);
}

void MeterReset::resetAllMeters()
{
    if (processor.isDawMode())
        dawSurface.resetAllMeters();
    else
        processor.resetAllMeters();
}

// Bit n of the result stands for upright column n: presses in columns 0, 3 and 3 again give 1 + 8
// = 9.
std::uint8_t MeterReset::columnsPressed (std::uint64_t pads, Orientation orientation) noexcept
{
    std::uint8_t columns = 0;

    for (int bit = 0; bit < 64; ++bit)
    {
        if (((pads >> bit) & 1u) == 0)
            continue;

        const auto pad = (std::uint8_t) PadPresses::padOfBit (bit);
        const auto column = uprightColumnAt (XYLayout::rowOfNote (pad), XYLayout::colOfNote (pad), orientation);

        // A negative column must not reach the shift, which would be undefined.
        if (column >= 0)
            columns = (std::uint8_t) (columns | (1u << column));
    }

    return columns;
}

} // namespace glow
