// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/DawSurface.h"
#include "daw/McuHandshake.h"
#include "device/MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

namespace glow
{

// The MIDI port a DAW sends its Mackie Control data to, and nothing of the surface behind it. It
// opens the input of a name (and then the output of that name, when the platform lists one), or
// makes the application's own port of that name where the platform can; it refuses the chosen
// Launchpad's own device; it logs each opening and closing, and each reason an opening failed once
// (the scheduler retries about once a second). Every inbound message goes into the crash report's
// ring, the statistics count and, for the first twenty after an opening, the log, and then to the
// surface; the handshake answers the surface has to give go out on the port's output.
//
// Threads: handleIncomingMidiMessage runs on the port's MIDI input thread and touches only the
// ring, two atomic counters, the log, the surface's clock and DawSurface::receive. Everything else
// runs on the message thread.
class DawPort : public juce::MidiInputCallback
{
public:
    // The ports and the surface outlive the DAW port.
    DawPort (MidiPorts& ports, DawSurface& surface);
    ~DawPort() override;

    // Opens the input of that name (and then the output of that name, if any) unless it is the
    // chosen Launchpad's own device. The name MidiPorts::ownPortName makes the application's own
    // input and output of that name instead, where the platform can. True when the input opened;
    // the surface then starts a new connection. Why it did not is logged once, not again on the
    // retries that fail the same way.
    bool open (const juce::String& name);

    // Closes both directions and logs it, when anything was open.
    void close();

    bool isOpen() const noexcept { return input != nullptr; }
    const juce::String& getName() const noexcept { return name; }

    // True while an input of the open port's name is still listed.
    bool isListed() const;

    // Answers the surface's handshake requests that arrived since the last call, on the output
    // when it is open; requests that find it closed are dropped.
    void answerHandshake();

    // The inbound messages since the last call (for the statistics line).
    int takeInboundCount() noexcept { return inboundCount.exchange (0, std::memory_order_relaxed); }

    // MIDI input thread: the ring, the counters, the probe lines, then the surface.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    // The first this many inbound messages after each opening are logged in hex ("PROBE").
    static constexpr int probeCount = 20;

    bool openOwn (const juce::String& portName);
    void startInput (const juce::String& portName);
    juce::String findInput (const juce::String& portName) const;
    bool isLaunchpadDevice (const juce::String& portName, const juce::Array<MidiPortInfo>& outputs) const;
    void openOutput (const juce::String& portName, const juce::Array<MidiPortInfo>& outputs);
    bool reportFailure (const juce::String& line);
    void answer (McuHandshake::Pending pending);
    static juce::String describeIdentity (McuHandshake::Pending pending);

    MidiPorts& ports;
    DawSurface& surface;

    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    juce::String name;
    bool own = false;         // the application's own port, which no listing shows
    juce::String lastFailure; // the failure last logged, until the port opens

    std::atomic<int> inboundCount { 0 };
    std::atomic<int> probeRemaining { 0 };

    JUCE_DECLARE_NON_COPYABLE (DawPort)
};

} // namespace glow
