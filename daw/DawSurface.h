// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/McuHandshake.h"
#include "daw/McuMeterPicture.h"
#include "daw/McuMeters.h"

#include <functional>
#include <utility>

namespace glow
{

// The Mackie Control surface the application stands in for, apart from the port that carries its
// bytes: the meters it decodes from what the host sends (McuMeters), their picture on the pads with
// the user's marks (McuMeterPicture), and the handshake the host waits for before it sends any
// meter (McuHandshake). The DAW port hands it every inbound message and sends the handshake's
// answers on its output; the scheduler takes the picture once a tick, with the marks the user
// chose, and passes on the user's resets.
//
// Threads: receive runs on the port's MIDI input thread and touches only the meters and the
// handshake's pending requests; it never locks or allocates. Everything else runs on the message
// thread. The clock is read on both, so it is set before the port that feeds the surface opens.
class DawSurface
{
public:
    // Milliseconds on one steady clock; by default JUCE's high-resolution millisecond counter.
    using Clock = std::function<double()>;

    // The marks the user chose for the DAW meters.
    struct Marks
    {
        double peakHoldSeconds = 0.0; // 0: no peak pad; infinity: held until the strip is cleared
        bool overloadLatch = false;   // an overload the host set stays until the user clears it

        bool operator== (const Marks& other) const noexcept { return peakHoldSeconds == other.peakHoldSeconds && overloadLatch == other.overloadLatch; }
        bool operator!= (const Marks& other) const noexcept { return ! (*this == other); }
    };

    DawSurface();

    // Message thread, while no port feeds the surface.
    void setClock (Clock newClock);

    // Any thread: the time on the surface's clock.
    double now() const { return clock(); }

    // MIDI input thread, with the message's time of arrival on the surface's clock: what
    // McuMeters::accepts goes to the meters, anything else to the handshake.
    void receive (const juce::MidiMessage& message, double nowMs) noexcept;

    // Message thread, for a new connection while no port feeds the surface: the host may be
    // another, or restarted, and asks again who the surface is. The meters and their marks stay.
    void beginConnection() noexcept { handshake.reset(); }

    // Message thread: hands each request that arrived since the last call to the callback (see
    // McuHandshake::takePendingAnswers), which sends its answer.
    template <typename Callback>
    void takeHandshakeAnswers (Callback&& callback)
    {
        handshake.takePendingAnswers (std::forward<Callback> (callback));
    }

    // Message thread, as often as the caller likes: the marks take effect when they differ from
    // the ones applied last. Until the first call there are none.
    void applyMarks (Marks marks) noexcept;

    // Once per output tick: the upright picture of the meters at the surface's clock, dark while
    // the DAW is silent; see McuMeterPicture::paint.
    Grid8x8 picture() noexcept;

    // The user resets one strip (0..7; any other does nothing), or all of them.
    void resetMeter (int strip) noexcept { meterPicture.resetMeter (strip); }
    void resetAllMeters() noexcept { meterPicture.resetAllMeters(); }

    const McuMeters& getMeters() const noexcept { return meters; }
    const McuMeterPicture& getMeterPicture() const noexcept { return meterPicture; }

private:
    Clock clock;
    McuMeters meters;
    McuMeterPicture meterPicture; // message thread only
    McuHandshake handshake;
    Marks marks;

    JUCE_DECLARE_NON_COPYABLE (DawSurface)
};

} // namespace glow
