// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/ModeSwitch.h"

#include "log/Log.h"

namespace glow
{

ModeSwitch::ModeSwitch (DawPort& dawPortToUse, OutputPump& pumpToUse, AppProcessor& processorToUse, DawPortName portName)
    : dawPort (dawPortToUse)
    , pump (pumpToUse)
    , processor (processorToUse)
    , dawPortName (std::move (portName))
{
}

void ModeSwitch::follow (bool checkDue)
{
    // A port that vanished while open never delivers again, not even when a port of that name
    // comes back. Once a check window, an open DAW port that is no longer listed is closed, so
    // that the retry below reopens it when it returns.
    if (checkDue && isDawMode() && dawPort.isOpen() && ! dawPort.isListed())
        dawPort.close();

    const auto dawWanted = processor.getMode() == Mode::daw;
    const auto dawActive = isDawMode();

    if (dawWanted && ! dawActive)
        switchToDaw();
    else if (! dawWanted && dawActive)
        switchToAudio();
    else if (dawWanted)
        followDawPortChoice (checkDue);
}

// The processor meters only in audio mode: while the DAW port is missing in DAW mode, the
// processor does not fill a queue that nobody serves.
void ModeSwitch::switchToDaw()
{
    logT ("MODE SWITCH " + LogText::arrow + " DAW");
    processor.setDawMode (true);

    pump.darkenDawPads();
    pump.resendDawPads();

    const auto name = dawPortName();

    if (name.isNotEmpty())
        openDawPort (name);
}

void ModeSwitch::switchToAudio()
{
    logT ("MODE SWITCH " + LogText::arrow + " Audio");
    pump.blankDawPads();
    dawPort.close();

    processor.setDawMode (false);
    processor.getLedOutput().forceFullRefresh();
}

// Another port chosen while one is open is opened in its place at once, and "none" closes it. A
// port that is not there is looked for again once a check window (about once a second), not on
// every tick; a port the user has just chosen is tried at once.
void ModeSwitch::followDawPortChoice (bool checkDue)
{
    const auto name = dawPortName();
    const auto due = dawPort.isOpen() ? name != dawPort.getName()
                                      : name.isNotEmpty() && (checkDue || name != triedDawPortName);

    if (due)
        openDawPort (name);
}

void ModeSwitch::openDawPort (const juce::String& name)
{
    dawPort.close();
    triedDawPortName = name;

    if (name.isEmpty() || ! dawPort.open (name))
        return;

    pump.resendDawPads();
    pump.darkenDawPads();
}

} // namespace glow
