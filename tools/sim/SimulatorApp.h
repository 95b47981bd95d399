// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/LaunchpadMeterApp.h"
#include "emulation/MidiByteParser.h"
#include "emulation/VirtualMidiPorts.h"
#include "tools/sim/LaunchpadStateFiles.h"
#include "tools/sim/NamedPipeReader.h"
#include "tools/sim/SimulatorOptions.h"

#include <memory>
#include <string>

namespace glow
{

// The virtual MIDI devices of the simulator, in a base class of their own so that they are built
// before the application object and outlive it.
struct SimulatorDevices
{
    VirtualMidiPorts ports;
};

// The application exactly as users run it, on virtual MIDI devices instead of the system's, with
// the state folder DIR and the choice of SimulatorOptions.
//
// The emulated Launchpad shows itself in DIR (launchpad.state, launchpad.midi; see
// LaunchpadStateFiles), and raw MIDI written into the named pipe DIR/daw.in arrives on the
// "Glowstack Virtual DAW" input. Every message the app sends to the "Glowstack Virtual DAW" output
// is appended to DIR/daw.midi, in the format of launchpad.midi. The named pipe DIR/sim.in takes
// one command per line: "unplug launchpad", "plug launchpad", "unplug daw", "plug daw", and
// "press N" and "release N", which make the emulated Launchpad send what the device sends when its
// pad or button N (the programmer-layout number: pads 11..88, the right-hand column 19..89, the
// top row 91..98) is pressed or released (see LaunchpadEmulator::press); any other line, or a
// number that is no pad or button, is reported on stderr and ignored. With --choose-launchpad the emulated Launchpad is the
// remembered Launchpad at start; without it the user chooses it in the window. Audio, settings and
// the log are the application's own. A second instance hands over to the running one and touches
// nothing.
class SimulatorApp : private SimulatorDevices,
                     public LaunchpadMeterApp
{
public:
    // startMs: the millisecond counter when the process started, the zero of launchpad.midi.
    SimulatorApp (double startMs, const SimulatorOptions& options);
    ~SimulatorApp() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void endWithoutDisplay() override;

private:
    bool startDevices();
    bool startPipes (const juce::File& stateDir, juce::String& error);
    void stopPipes();
    bool refuse (const juce::String& reason);
    void receiveCommandBytes (const std::uint8_t* bytes, size_t count);
    void runCommand (const juce::String& command);
    void logSentToDaw (const juce::MidiMessage& message);

    const double startMs;
    const SimulatorOptions options;
    std::unique_ptr<LaunchpadStateFiles> stateFiles;
    std::unique_ptr<juce::FileOutputStream> dawLog; // message thread only

    NamedPipeReader dawPipe;
    MidiByteParser dawParser; // the DAW pipe's thread only

    NamedPipeReader commandPipe;
    std::string pendingCommand; // the command pipe's thread only

    bool started = false;
};

} // namespace glow
