// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/McuHandshake.h"
#include "daw/McuMeterPicture.h"
#include "daw/McuMeters.h"
#include "device/MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

namespace glow
{

// The virtual MIDI port a DAW sends its Mackie Control data to, found by name: its input (which
// feeds the meters) and, when the platform lists one of that name, its output (which carries the
// handshake's answers).
//
// Threads: handleIncomingMidiMessage runs on the port's MIDI input thread and touches only the
// ring, two atomic counters, the log, the meters and the handshake's pending requests. Everything
// else runs on the message thread. The clock is read on both, so it is set before the port opens.
class DawPort : public juce::MidiInputCallback
{
public:
    // Milliseconds on one steady clock; by default JUCE's high-resolution millisecond counter.
    using Clock = std::function<double()>;

    // The ports outlive the DAW port.
    explicit DawPort (MidiPorts& ports);
    ~DawPort() override;

    // Message thread, while the port is closed.
    void setClock (Clock newClock);

    // Opens the input of that name (and then the output of that name, if any) unless it is the
    // chosen Launchpad's own device. The name MidiPorts::ownPortName makes the application's own
    // input and output of that name instead, where the platform can. True when the input opened.
    // Why it did not is logged once, not again on the retries that fail the same way.
    bool open (const juce::String& name);

    // Closes both directions and logs it, when anything was open.
    void close();

    bool isOpen() const noexcept { return input != nullptr; }
    const juce::String& getName() const noexcept { return name; }

    // True while an input of the open port's name is still listed.
    bool isListed() const;

    // Answers the handshake requests that arrived since the last call, on the output when it is
    // open; requests that find it closed are dropped.
    void answerHandshake();

    // The inbound messages since the last call (for the statistics line).
    int takeInboundCount() noexcept { return inboundCount.exchange (0, std::memory_order_relaxed); }

    // Once per output tick: the upright picture of the meters at the port's clock, dark while the
    // DAW is silent; see McuMeterPicture::paint.
    Grid8x8 picture() noexcept;

    // Message thread: the peak pad's hold and the overload latch of the picture (see
    // McuMeterPicture), and the user's clear of one strip (0..7) or of all of them.
    void setPeakHoldSeconds (double seconds) noexcept { meterPicture.setPeakHoldSeconds (seconds); }
    void setOverloadLatch (bool latch) noexcept { meterPicture.setOverloadLatch (latch); }
    void resetMeter (int strip) noexcept { meterPicture.resetMeter (strip); }
    void resetAllMeters() noexcept { meterPicture.resetAllMeters(); }

    const McuMeters& getMeters() const noexcept { return meters; }
    const McuMeterPicture& getMeterPicture() const noexcept { return meterPicture; }

    // MIDI input thread: the ring, the counters, the probe lines, then the routing: what
    // McuMeters::accepts to the meters, anything else to the handshake.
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
    Clock clock;

    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    juce::String name;
    bool own = false;         // the application's own port, which no listing shows
    juce::String lastFailure; // the failure last logged, until the port opens

    McuMeters meters;
    McuMeterPicture meterPicture; // message thread only
    McuHandshake handshake;
    std::atomic<int> inboundCount { 0 };
    std::atomic<int> probeRemaining { 0 };

    JUCE_DECLARE_NON_COPYABLE (DawPort)
};

} // namespace glow
