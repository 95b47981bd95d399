// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a DAW sends on its port, through the DAW meter path: bytes are cut into messages as a
// MIDI driver cuts a wire's stream (or handed over whole, as a virtual port may hand any message,
// even one cut short), each message goes into the ring and, by the window's routing rule, to the
// receiver; timer ticks then render the meters into the DAW frame buffer. The window itself is not
// built: the same objects are driven the way its inbound path and its DAW tick drive them.
//
// Property: nothing crashes or trips a sanitizer, the receiver's levels stay meter codes, and every
// LED message the frame buffer produces is a well-formed pad-lighting SysEx.
#include "app/AppWindow.h"
#include "app/MidiRing.h"
#include "daw/MCUReceiver.h"
#include "device/LaunchpadDriver.h"
#include "fuzz/FuzzChecks.h"
#include "emulation/MidiByteParser.h"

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
    glow::MCUReceiver receiver;
    glow::LaunchpadDriver driver;
    MidiByteParser parser;
    glow::Orientation orientation = glow::Orientation::BottomToTop;
    double nowMs = 1000.0;

    DawPath()
    {
        driver.setLayout (glow::LayoutMode::Programmer);
        driver.setThrottleEnabled (false);
    }

    // The window's inbound path, less the log: the ring, then the routing rule.
    void receive (const juce::MidiMessage& message)
    {
        midiRingPush (message, nowMs);

        if (AppWindow::isForReceiver (message))
            receiver.processIncomingMidi (message, nowMs);

        for (int strip = 0; strip < glow::MCUReceiver::kNumStrips; ++strip)
            require (receiver.getLevel (strip) <= glow::MCUReceiver::kMaxLevelCode, "level outside the meter codes");
    }

    // The window's DAW tick: render, take the preview, turn the changes into LED messages.
    void tick()
    {
        receiver.updateGrid (driver, orientation, nowMs);

        for (const auto& row : receiver.buildPreviewGrid())
            for (const auto cell : row)
                require (cell != glow::Color::Invalid, "preview holds the invalid colour");

        for (const auto level : receiver.displayLevels)
            require (std::isfinite (level) && level >= 0.0 && level <= glow::MCUReceiver::kMaxLevelCode,
                     "display level outside the meter codes");

        juce::MidiBuffer output;
        require (driver.generateMidiOutput (output, 0) <= 1, "more than one LED message in a tick");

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
                path.driver.invalidateSentState();
                path.driver.clearAll();
                break;
            case Step::dumpRing:
                require (midiRingDump (input.ConsumeIntegralInRange<int> (0, 300)).isNotEmpty(), "empty ring dump");
                break;
        }
    }

    path.tick();
    return 0;
}
