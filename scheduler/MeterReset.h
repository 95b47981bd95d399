// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/DawSurface.h"
#include "device/PadPresses.h"
#include "processor/AppProcessor.h"

namespace glow
{

// Clears the meters the user points at: a press of a Launchpad pad clears the meter shown under
// it, the clear-all button every meter, and a click on a column of the editor's preview the meter
// of that column. A clear takes a meter's held peak back to its current level and its latched
// clip away.
//
// A press comes in the device's coordinates and is turned back by the orientation shown to the
// column of the upright picture (so a meter that grows from the left is a row of pads). In audio
// mode the processor finds the meter of that column by the meter style; in DAW mode column n is
// strip n. The mode is the one the processor applies, which is the one the pads show.
//
// Message thread only. The processor and the DAW surface outlive it.
class MeterReset
{
public:
    MeterReset (AppProcessor& processor, DawSurface& dawSurface);

    // Once a tick, with the presses taken since the last. A pad pressed in several places of one
    // meter clears it once. True when anything was cleared.
    bool applyPresses (PadPresses::Taken presses);

    // The meter in this column (0..7) of the upright picture; any other column does nothing.
    void resetMeter (int uprightColumn);

    void resetAllMeters();

    // The upright columns under the pressed pads, bit c for column c, in this orientation.
    static std::uint8_t columnsPressed (std::uint64_t pads, Orientation orientation) noexcept;

private:
    AppProcessor& processor;
    DawSurface& dawSurface;

    JUCE_DECLARE_NON_COPYABLE (MeterReset)
};

} // namespace glow
