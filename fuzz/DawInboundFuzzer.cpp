// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a DAW sends on its port, through the DAW meter path: bytes are cut into messages as a
// MIDI driver cuts a wire's stream (or handed over whole, as a virtual port may hand any message,
// even one cut short), each message goes through the DAW port's inbound path (the ring, the
// counters, the routing to the meters or the handshake); timer ticks then answer the handshake,
// paint the surface's picture and turn it into the DAW frame buffer, at a clock the input controls.
// The scheduler is not built: the DAW port, its surface and a frame buffer are driven the way its
// DAW tick drives them.
//
// Property: nothing crashes or trips a sanitizer, the meters' levels stay meter codes, and every
// LED message the frame buffer produces is a well-formed pad-lighting SysEx.
#include "daw/DawPort.h"
#include "daw/DawSurface.h"
#include "daw/McuMeters.h"
#include "daw/MidiRing.h"
#include "device/LedFrame.h"
#include "device/Orientation.h"
#include "emulation/MidiByteParser.h"
#include "emulation/VirtualMidiPorts.h"
#include "fuzz/FuzzChecks.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <vector>

namespace
{
using glow::fuzz::require;

enum class Step
{
    wireBytes,
    wholeMessage,
    tick,
    reopenPort,
    dumpRing,
    kMaxValue = dumpRing
};

struct DawPath
{
    glow::VirtualMidiPorts ports;
    glow::DawSurface surface;
    glow::DawPort port { ports, surface };
    const glow::McuMeters& meters = surface.getMeters();
    glow::LedFrame frame;
    glow::MidiByteParser parser;
    glow::Orientation orientation = glow::Orientation::bottomToTop;
    double nowMs = 1000.0;

    DawPath()
    {
        surface.setClock ([this]
                          { return nowMs; });
    }

    void receive (const juce::MidiMessage& message)
    {
        port.handleIncomingMidiMessage (nullptr, message);

        for (int strip = 0; strip < glow::McuMeters::numStrips; ++strip)
            require (meters.getLevel (strip).code <= glow::McuMeters::maxLevelCode, "level outside the meter codes");
    }

    // The scheduler's DAW tick: answer the handshake, paint the picture, turn it for the frame
    // buffer, turn the changes into LED messages.
    void tick()
    {
        port.answerHandshake();
        const auto picture = surface.picture();
        frame.setGrid (glow::turned (picture, orientation));

        for (const auto& row : picture)
            for (const auto cell : row)
                require (cell != glow::Color::invalid, "the picture holds the invalid colour");

        for (int strip = 0; strip < glow::McuMeters::numStrips; ++strip)
        {
            const auto level = surface.getMeterPicture().getStrip (strip).getDisplayLevel();
            require (std::isfinite (level) && level >= 0.0 && level <= glow::McuMeters::maxLevelCode,
                     "display level outside the meter codes");
        }

        juce::MidiBuffer output;
        require (frame.generateMidiOutput (output, 0) <= 1, "more than one LED message in a tick");

        for (const auto event : output)
            glow::fuzz::requireValidLedMessage (event.data, event.numBytes);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input (data, size);
    DawPath path;
    path.orientation = (glow::Orientation) input.ConsumeIntegralInRange<int> (-1, 4);

    while (input.remaining_bytes() > 0)
    {
        switch (input.ConsumeEnum<Step>())
        {
            case Step::wireBytes:
            {
                const auto bytes = input.ConsumeBytes<std::uint8_t> (input.ConsumeIntegralInRange<std::size_t> (1, 64));
                path.parser.push (bytes.data(), bytes.size(), [&path] (const juce::MidiMessage& message)
                                  { path.receive (message); });
                break;
            }
            case Step::wholeMessage:
            {
                const auto bytes = input.ConsumeBytes<std::uint8_t> (input.ConsumeIntegralInRange<std::size_t> (1, 16));

                if (! bytes.empty())
                    path.receive (juce::MidiMessage (bytes.data(), (int) bytes.size(), path.nowMs / 1000.0));

                break;
            }
            case Step::tick:
                // Anything from no time at all to a silence long enough to blank the meters.
                path.nowMs += input.ConsumeIntegralInRange<int> (0, 4000);
                path.tick();
                break;
            case Step::reopenPort:
                path.frame.invalidateSentState();
                path.frame.darkenAll();
                break;
            case Step::dumpRing:
                require (glow::midiRingDump (input.ConsumeIntegralInRange<int> (0, 300)).isNotEmpty(), "empty ring dump");
                break;
        }
    }

    path.tick();
    return 0;
}
