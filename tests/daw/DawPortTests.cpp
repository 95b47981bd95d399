// SPDX-License-Identifier: GPL-3.0-or-later
// The DAW port on the emulated devices, with its surface on a manual clock: opening and its
// failures, what becomes of each message the DAW sends, the handshake's answers on the port's
// output, and what the surface keeps across a reopening.
#include "daw/DawPort.h"
#include "daw/DawSurface.h"
#include "daw/MidiRing.h"
#include "emulation/VirtualMidiPorts.h"
#include "log/Log.h"
#include "tests/log/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace
{
using namespace glow;
using namespace glow::test;
using Bytes = std::vector<std::uint8_t>;

class DawPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::Logger::setCurrentLogger (&log);
        surface.setClock ([this]
                          { return clockMs.load(); });
    }

    void TearDown() override
    {
        port.close();
        juce::Logger::setCurrentLogger (nullptr);
    }

    // Sent by the DAW and delivered before returning.
    void fromDaw (const Bytes& bytes)
    {
        ports.sendFromDaw (juce::MidiMessage (bytes.data(), (int) bytes.size()));
        ports.waitUntilDelivered();
    }

    void openDawPort()
    {
        ASSERT_TRUE (port.open (VirtualMidiPorts::dawPortName));
        log.take();
    }

    VirtualMidiPorts ports;
    LogCapture log;
    std::atomic<double> clockMs { 1000.0 }; // read on the port's input thread too
    DawSurface surface;
    DawPort port { ports, surface };
};

const Bytes deviceQuery { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7 };
} // namespace

//==============================================================================
// Each failure to open is reported with a line of its own, once: not on the retries that fail
// alike, but again once another failure came in between. A failed opening leaves every port of
// the platform closed. These are the only tests that hold the failure lines whole.
TEST_F (DawPortTest, OpensByNameAndReportsEachFailureOnce)
{
    struct Case
    {
        const char* name;
        std::function<void (VirtualMidiPorts&)> prepare;
        juce::String portName;
        juce::String logged;
    };

    const auto notFound = [] (const juce::String& name)
    { return "WARNING: MCU port not found: " + name + " " + LogText::dash + " retrying every second"; };

    const Case cases[] = {
        { "a port that is not listed", [] (VirtualMidiPorts&) {}, "No Such Port", notFound ("No Such Port") },
        { "the chosen Launchpad, whose input is listed too", [] (VirtualMidiPorts& p)
          { p.chooseLaunchpad (VirtualMidiPorts::launchpadId); },
          VirtualMidiPorts::launchpadName,
          "BLOCKED: refusing to open \"Launchpad Mini MK3 (virtual)\" as MCU port " + LogText::dash + " it is already the Launchpad output device." },
        { "the chosen Launchpad's own device", [] (VirtualMidiPorts& p)
          { p.chooseLaunchpad (VirtualMidiPorts::otherOutputId); },
          VirtualMidiPorts::otherPortName,
          "BLOCKED: refusing to open \"Other MIDI (virtual)\" as MCU port " + LogText::dash + " it is already the Launchpad output device." },
        { "an input that cannot be opened", [] (VirtualMidiPorts& p)
          { p.setInputsCanOpen (false); },
          VirtualMidiPorts::dawPortName,
          "WARNING: MCU port could not be opened: Glowstack Virtual DAW " + LogText::dash + " retrying every second" },
        { "the own port where no port can be made", [] (VirtualMidiPorts&) {}, MidiPorts::ownPortName, notFound (MidiPorts::ownPortName) },
    };

    for (const auto& c : cases)
    {
        VirtualMidiPorts casePorts;
        DawSurface caseSurface;
        DawPort casePort { casePorts, caseSurface };
        c.prepare (casePorts);
        log.take();

        EXPECT_FALSE (casePort.open (c.portName)) << c.name;
        EXPECT_FALSE (casePort.isOpen()) << c.name;
        EXPECT_EQ (log.take(), juce::StringArray (c.logged)) << c.name;

        for (const auto* id : { VirtualMidiPorts::dawInputId, VirtualMidiPorts::otherInputId, VirtualMidiPorts::ownInputId })
            EXPECT_FALSE (casePorts.isInputOpen (id)) << c.name << ": " << id;

        for (const auto* id : { VirtualMidiPorts::dawOutputId, VirtualMidiPorts::launchpadId, VirtualMidiPorts::ownOutputId })
            EXPECT_FALSE (casePorts.isOutputOpen (id)) << c.name << ": " << id;

        EXPECT_FALSE (casePort.open (c.portName)) << c.name;
        EXPECT_TRUE (log.take().isEmpty()) << c.name << ": the retry that fails alike is not logged again";

        EXPECT_FALSE (casePort.open ("Another Missing Port")) << c.name;
        EXPECT_FALSE (casePort.open (c.portName)) << c.name;
        EXPECT_TRUE (hasLinesInOrder (log.take(), { "Another Missing Port", c.logged })) << c.name << ": reported again after another failure";
    }
}

TEST_F (DawPortTest, OpensBothDirectionsAndClosesThem)
{
    ASSERT_TRUE (port.open (VirtualMidiPorts::dawPortName));
    EXPECT_EQ (log.take(), juce::StringArray ("MCU input opened: Glowstack Virtual DAW", "MCU output opened: Glowstack Virtual DAW"));
    EXPECT_TRUE (ports.isInputOpen (VirtualMidiPorts::dawInputId));
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
    EXPECT_TRUE (port.isListed());

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);
    EXPECT_FALSE (port.isListed());

    port.close();
    EXPECT_EQ (log.take(), juce::StringArray ("MCU port closed: Glowstack Virtual DAW"));
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::dawInputId));
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));

    port.close();
    EXPECT_TRUE (log.take().isEmpty()) << "closing a closed port says nothing";
}

// The application's own port is made, not looked for: it is always listed while it is open, and
// a host's handshake is answered through it.
TEST_F (DawPortTest, TheOwnPortIsMadeAndAnswersTheHandshake)
{
    ports.setCanCreatePorts (true);
    ASSERT_TRUE (port.open (MidiPorts::ownPortName));
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "MCU input opened: Glowstack DAW", "MCU output opened: Glowstack DAW" }));
    EXPECT_TRUE (ports.isInputOpen (VirtualMidiPorts::ownInputId));
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::ownOutputId));
    EXPECT_TRUE (port.isListed());

    ports.sendFromInput (VirtualMidiPorts::ownInputId, juce::MidiMessage (deviceQuery.data(), (int) deviceQuery.size()));
    ports.waitUntilDelivered();
    log.take();
    port.answerHandshake();
    EXPECT_EQ (ports.getSentToDaw().size(), 1u);
    EXPECT_TRUE (hasLineContaining (log.take(), "answered as model 0x14"));

    port.close();
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::ownInputId));
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::ownOutputId));
}

// Every message reaches the surface, stamped by its clock: what McuMeters accepts the meters, the
// rest the handshake, which answers on the port's output at the next tick.
TEST_F (DawPortTest, RoutesMetersToTheMetersAndTheRestToTheHandshake)
{
    openDawPort();

    fromDaw ({ 0xD0, 0x3C });       // strip 3, code 12
    fromDaw ({ 0xD3, 0x4A });       // channel pressure on channel 4: strip 4, code 10
    fromDaw ({ 0x90, 0x05, 0x7F }); // arm strip 5
    fromDaw ({ 0x90, 0x08, 0x7F }); // note 8: not the meters'
    fromDaw ({ 0xB0, 0x10, 0x41 }); // a controller: not the meters'
    fromDaw ({ 0xD0 });             // cut short: not the meters'
    fromDaw (deviceQuery);
    EXPECT_EQ (port.takeInboundCount(), 7);
    EXPECT_EQ (port.takeInboundCount(), 0);

    const auto& meters = surface.getMeters();
    EXPECT_EQ (meters.getLevel (3).code, 12);
    EXPECT_EQ (meters.getLevel (3).timeMs, 1000.0) << "stamped by the surface's clock";
    EXPECT_EQ (meters.getLevel (4).code, 10);
    EXPECT_TRUE (meters.isArmed (5));
    EXPECT_FALSE (meters.isArmed (0));
    EXPECT_EQ (meters.getLastMessageMs(), 1000.0);

    EXPECT_EQ (countLinesContaining (log.take(), "PROBE["), 7);

    EXPECT_TRUE (ports.getSentToDaw().empty()) << "answers go out on the tick, not the input thread";
    port.answerHandshake();
    ASSERT_EQ (ports.getSentToDaw().size(), 1u);
    EXPECT_TRUE (hasLineContaining (log.take(), "answered as "));

    port.answerHandshake();
    EXPECT_EQ (ports.getSentToDaw().size(), 1u) << "each request is answered once";
}

// The first twenty inbound messages after each opening are logged in hex, whatever they are, and
// every one goes into the ring. The only test that holds the probe line whole.
TEST_F (DawPortTest, ProbesTheFirstTwentyMessagesAfterEachOpening)
{
    midiRingClear();
    openDawPort();

    fromDaw ({ 0xD0, 0x3C });
    fromDaw ({ 0xB0, 0x10, 0x41 });
    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7 });
    EXPECT_EQ (log.take(), juce::StringArray ("PROBE[1/20] d0 3c", "PROBE[2/20] b0 10 41", "PROBE[3/20] f0 00 00 66 14 00 01 02 03 04 05 f7"));

    const auto ring = midiRingDump (256);
    EXPECT_TRUE (ring.startsWith ("MIDI ring (last 3 of 3 inbound):")) << ring;
    EXPECT_TRUE (ring.endsWith ("  f0 00 00\n")) << ring; // a long message by its first bytes

    for (int i = 0; i < 18; ++i)
        fromDaw ({ 0xD1, 0x11 });

    auto probes = log.take();
    EXPECT_EQ (probes.size(), 17) << "the 21st message after the opening is not probed";
    EXPECT_EQ (probes[probes.size() - 1], "PROBE[20/20] d1 11");

    port.close();
    openDawPort();
    fromDaw ({ 0xD1, 0x11 });
    EXPECT_TRUE (hasLineContaining (log.take(), "PROBE[1/20] d1 11")) << "a new opening probes again";
}

//==============================================================================
// A host's burst of device queries (Mackie Control, its extender, Logic Control, its extender):
// the input thread only records them, and the next answerHandshake answers the first main unit
// asked for, on the port's output. The only test that holds the handshake lines whole.
TEST_F (DawPortTest, HandshakeRequestsAreAnsweredOnTheOutput)
{
    openDawPort();

    for (const std::uint8_t model : { 0x14, 0x15, 0x10, 0x11 })
        fromDaw ({ 0xF0, 0x00, 0x00, 0x66, model, 0x00, 0xF7 });

    EXPECT_TRUE (ports.getSentToDaw().empty());
    log.take();

    port.answerHandshake();
    const auto sent = ports.getSentToDaw();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (Bytes (sent[0].getRawData(), sent[0].getRawData() + sent[0].getRawDataSize()), (Bytes { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x01, 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31, 0x12, 0x34, 0x56, 0x78, 0xF7 }));
    EXPECT_EQ (log.take(), juce::StringArray ("MCU handshake: device query answered as model 0x14 (Mackie Control)"));

    // A failed send is reported and the port stays open.
    ports.setDawOutputFails (true);
    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7 });
    log.take();
    port.answerHandshake();
    EXPECT_EQ (log.take(), juce::StringArray ("ERROR: MCU handshake: the answer to the firmware version request could not be sent " + LogText::dash + " the DAW port stays open"));
    EXPECT_TRUE (port.isOpen());
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
}

// The surface keeps the identity it first answered with for as long as the port is open; a query
// for another model is left unanswered without a word until the port opens again.
TEST_F (DawPortTest, TheSurfaceTakesANewIdentityOnlyWhenThePortReopens)
{
    openDawPort();
    const auto queryAnswered = [this] (std::uint8_t model)
    {
        fromDaw ({ 0xF0, 0x00, 0x00, 0x66, model, 0x00, 0xF7 });
        const auto sentBefore = ports.getSentToDaw().size();
        log.take();
        port.answerHandshake();
        const auto sent = ports.getSentToDaw();

        if (sent.size() != sentBefore + 1)
            return false;

        const auto* answer = sent.back().getRawData();
        return answer[4] == model && answer[5] == 0x01;
    };

    EXPECT_TRUE (queryAnswered (0x10));
    EXPECT_TRUE (hasLineContaining (log.take(), "model 0x10"));

    EXPECT_FALSE (queryAnswered (0x14));
    EXPECT_TRUE (log.take().isEmpty());

    port.close();
    openDawPort();
    EXPECT_TRUE (queryAnswered (0x14));
    EXPECT_TRUE (hasLineContaining (log.take(), "model 0x14"));
}

// Requests that find no output are dropped, not kept for a port opened later.
TEST_F (DawPortTest, HandshakeNeedsAnOpenOutput)
{
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, false);
    openDawPort();

    fromDaw (deviceQuery);
    log.take();
    port.answerHandshake();
    EXPECT_TRUE (log.take().isEmpty());

    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, true);
    port.close();
    openDawPort();
    port.answerHandshake();
    EXPECT_TRUE (ports.getSentToDaw().empty());
}

//==============================================================================
// A host that sets a strip's overload (code 14) and never clears it. Under "Live" the flag stays
// with the surface for the window's lifetime, across the port's connections, and the loud-end pad
// is red whenever the strip shows a level: not while the level is below half a code, not during a
// silence of more than 3 s, and again after the port is closed and reopened. Under "Latch" it
// shows whatever the level.
TEST_F (DawPortTest, AnOverloadNeverClearedShowsWheneverTheStripShowsALevel)
{
    const auto loudEndOfStrip3 = [this]
    { return surface.picture()[0][2]; };

    openDawPort();
    fromDaw ({ 0xD0, 0x2E }); // strip 3 overload
    fromDaw ({ 0xD0, 0x28 }); // at level 8
    EXPECT_EQ (loudEndOfStrip3(), 0x1F) << "metering";

    clockMs = clockMs.load() + 100.0;
    fromDaw ({ 0xD0, 0x20 }); // level 0
    clockMs = clockMs.load() + 500.0;
    EXPECT_EQ (loudEndOfStrip3(), Color::off) << "below half a code";

    clockMs = clockMs.load() + 3001.0;
    EXPECT_EQ (surface.picture(), Grid8x8 {}) << "after 3 s of silence";
    fromDaw ({ 0xD0, 0x24 }); // level 4
    EXPECT_EQ (loudEndOfStrip3(), 0x1F) << "after the silence";

    port.close();
    openDawPort();
    clockMs = clockMs.load() + 5000.0;
    fromDaw ({ 0xD0, 0x23 }); // level 3
    EXPECT_EQ (loudEndOfStrip3(), 0x1F) << "after the port was reopened";

    fromDaw ({ 0xD0, 0x20 }); // level 0
    clockMs = clockMs.load() + 500.0;
    EXPECT_EQ (loudEndOfStrip3(), Color::off);
    surface.applyMarks ({ 0.0, true });
    EXPECT_EQ (loudEndOfStrip3(), 0x1F) << "latched, below half a code";
}
