// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/DawPort.h"
#include "processor/AppProcessor.h"
#include "scheduler/OutputPump.h"

#include <functional>

namespace glow
{

// Follows the "mode" parameter and, in DAW mode, the DAW port the user chose. A switch logs, blanks
// the pads of the mode it leaves, and opens or closes the DAW port; in DAW mode a port the user
// has just chosen is opened at once (in place of the one open), and a port that is missing is
// looked for again once a check window (about once a second).
//
// The mode the user chose is the processor's "mode" parameter. The mode applied is the processor's
// DAW flag (whether the processor meters), which only this class sets: it keeps no copy of its own.
//
// Message thread only. The DAW port, the pump and the processor outlive it.
class ModeSwitch
{
public:
    // The DAW port's name as the editor saved it; empty when none is chosen.
    using DawPortName = std::function<juce::String()>;

    ModeSwitch (DawPort& dawPort, OutputPump& pump, AppProcessor& processor, DawPortName dawPortName);

    // Once a tick. checkDue is true once a check window: only then is a vanished port closed and a
    // missing one looked for again.
    void follow (bool checkDue);

    // Opens the DAW port of that name (closing the one open first) and starts a blank DAW picture.
    void openDawPort (const juce::String& name);

    bool isDawMode() const noexcept { return processor.isDawMode(); }

private:
    void switchToDaw();
    void switchToAudio();
    void followDawPortChoice (bool checkDue);

    DawPort& dawPort;
    OutputPump& pump;
    AppProcessor& processor;
    DawPortName dawPortName;
    juce::String triedDawPortName; // the DAW port name of the last opening, whether it opened or not

    JUCE_DECLARE_NON_COPYABLE (ModeSwitch)
};

} // namespace glow
