// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/MeterReset.h"

#include "device/PadGeometry.h"

namespace glow
{

MeterReset::MeterReset (Meters audioMetersToUse, Meters dawStripsToUse, std::function<bool()> isDawModeToUse)
    : audioMeters (std::move (audioMetersToUse))
    , dawStrips (std::move (dawStripsToUse))
    , isDawMode (std::move (isDawModeToUse))
{
}

void MeterReset::applyPresses (PadPresses::Taken presses, Orientation orientation)
{
    if (presses.resetAll)
    {
        resetAllMeters();
        return;
    }

    const auto columns = uprightColumnsUnder (presses.pads, orientation);

    for (int column = 0; column < 8; ++column)
        if ((columns >> column) & 1u)
            resetMeter (column);
}

void MeterReset::resetMeter (int uprightColumn)
{
    if (uprightColumn < 0 || uprightColumn > 7)
        return;

    metersShown().resetMeter (uprightColumn);
}

void MeterReset::resetAllMeters()
{
    metersShown().resetAllMeters();
}

const MeterReset::Meters& MeterReset::metersShown() const
{
    return isDawMode() ? dawStrips : audioMeters;
}

} // namespace glow
