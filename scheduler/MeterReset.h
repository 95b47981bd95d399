// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/Orientation.h"
#include "device/PadPresses.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace glow
{

// Resets the meters the user points at: a press of a Launchpad pad resets the meter shown under
// it, the clear-all button every meter, and a click on a column of the editor's preview the meter
// of that column. A reset takes a meter's held peak back to its current level and its latched
// clip away.
//
// It only routes: a column of the upright picture goes to the audio meters or to the DAW strips
// (column n is strip n), by the mode the pads show; the audio side finds the meter of a column by
// its meter style.
//
// Message thread only. The meters the callables reach outlive it.
class MeterReset
{
public:
    // One side's meters: reset the meter in an upright column 0..7, or all of them.
    struct Meters
    {
        std::function<void (int uprightColumn)> resetMeter;
        std::function<void()> resetAllMeters;
    };

    // The meters of anything that resets its own by these two names.
    template <typename Owner>
    static Meters metersOf (Owner& owner)
    {
        Meters meters;
        meters.resetMeter = [&owner] (int uprightColumn)
        { owner.resetMeter (uprightColumn); };
        meters.resetAllMeters = [&owner]
        { owner.resetAllMeters(); };
        return meters;
    }

    MeterReset (Meters audioMeters, Meters dawStrips, std::function<bool()> isDawMode);

    // Once a tick, with the presses taken since the last and the orientation the pads show. A
    // meter pressed in several places is reset once.
    void applyPresses (PadPresses::Taken presses, Orientation orientation);

    // The meter in this column (0..7) of the upright picture; any other column does nothing.
    void resetMeter (int uprightColumn);

    void resetAllMeters();

private:
    const Meters& metersShown() const;

    Meters audioMeters;
    Meters dawStrips;
    std::function<bool()> isDawMode;

    JUCE_DECLARE_NON_COPYABLE (MeterReset)
};

} // namespace glow
