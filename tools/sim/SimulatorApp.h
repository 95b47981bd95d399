// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/LaunchpadMeterApp.h"
#include "app/VirtualMidiPorts.h"
#include "tools/sim/DawPipeReader.h"
#include "tools/sim/LaunchpadStateFiles.h"

#include <memory>

// The virtual MIDI devices of the simulator, in a base class of their own so that they are built
// before the application object and outlive it.
struct SimulatorDevices
{
    VirtualMidiPorts ports;
};

// The application exactly as users run it, on virtual MIDI devices instead of the system's:
//
//   glowstack-sim --state-dir DIR [--choose-launchpad]
//
// The emulated Launchpad shows itself in DIR (launchpad.state, launchpad.midi; see
// LaunchpadStateFiles), and raw MIDI written into the named pipe DIR/daw.in arrives on the
// "Glowstack Virtual DAW" input. With --choose-launchpad the emulated Launchpad is the remembered
// Launchpad at start; without it the user chooses it in the window. Audio, settings and the log
// are the application's own. A second instance hands over to the running one and touches nothing.
class SimulatorApp : private SimulatorDevices,
                     public LaunchpadMeterApp
{
public:
    // startMs: the millisecond counter when the process started, the zero of launchpad.midi.
    explicit SimulatorApp (double startMs);
    ~SimulatorApp() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

private:
    bool startDevices (const juce::StringArray& arguments);
    bool refuse (const juce::String& reason);

    const double startMs;
    std::unique_ptr<LaunchpadStateFiles> stateFiles;
    DawPipeReader dawPipe;
    bool started = false;
};
