// SPDX-License-Identifier: GPL-3.0-or-later
// The output scheduler on emulated devices, without a window: a Launchpad link, a DAW port on a
// manual clock and a processor, wired as the window wires them. The timer never runs; every tick
// is a direct call, so the tests see exactly what each tick does.
#include "app/Log.h"
#include "app/Scheduler.h"
#include "device/Orientation.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace glow;
using namespace glow::test;
using glow::Scheduler;

class SchedulerTest : public EmulatedDevicesFixture
{
protected:
    void TearDown() override
    {
        scheduler.reset();
        dawPort.reset();
        link.reset();
        EmulatedDevicesFixture::TearDown();
    }

    void start (bool withLaunchpad)
    {
        if (withLaunchpad)
            ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

        link = std::make_unique<LaunchpadLink> (ports);
        dawPort = std::make_unique<DawPort> (ports);
        dawPort->setClock (manualClock());
        scheduler = std::make_unique<Scheduler> (*link, *dawPort, audioProcessor, [this]
                                                 { return dawPortName; });

        if (link->takeOverRemembered ({}))
            scheduler->repaintLaunchpad();

        audioProcessor.prepareToPlay (sampleRate, dueBlock);
    }

    // Starts with the Launchpad and lets the takeover finish.
    void startTakenOver()
    {
        start (true);
        tick (2);
        log.take();
    }

    void tick (int count = 1) override
    {
        for (int i = 0; i < count; ++i)
            scheduler->tick();
    }

    glow::AppProcessor& processor() override { return audioProcessor; }

    glow::AppProcessor audioProcessor;
    juce::String dawPortName; // as the editor saved it
    std::unique_ptr<LaunchpadLink> link;
    std::unique_ptr<DawPort> dawPort;
    std::unique_ptr<Scheduler> scheduler;
};
} // namespace

//==============================================================================
TEST_F (SchedulerTest, FailedFirstTakeoverMessageSetsNoCountdown)
{
    launchpad().failSendsAfter (0);
    start (true);
    EXPECT_EQ (log.take(), linesOf ({ "Startup: remembered Launchpad found " + arrow + " takeover (id: virtual-launchpad)", "WARNING: reset send failed during takeover" }));
    EXPECT_EQ (link->getTakeoverCountdown(), 0);

    launchpad().failSendsAfter (-1);
    produceFrame (1.0f);
    tick(); // a normal tick at once
    EXPECT_EQ (launchpad().getMessageCount(), 1);
    EXPECT_EQ (launchpad().getMessages()[0].size(), 328u);
}

// The platform reopens a saved Launchpad by its identifier, which another device may hold by the
// next start: the saved name decides, and the device of another name gets nothing.
TEST_F (SchedulerTest, ARememberedIdentifierHeldByAnotherDeviceIsNotTakenOver)
{
    const MidiPortInfo saved { VirtualMidiPorts::launchpadName, VirtualMidiPorts::otherOutputId };
    const auto launchpadName = juce::String (VirtualMidiPorts::launchpadName);
    const auto note = "NOTE: the remembered Launchpad's id virtual-other-out belongs to another device now " + dash + " looking for " + launchpadName + " by its name";

    // The Launchpad is listed under its own identifier: it is chosen instead.
    ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
    link = std::make_unique<LaunchpadLink> (ports);
    EXPECT_TRUE (link->takeOverRemembered (saved));
    EXPECT_EQ (ports.getLaunchpadIdentifier(), VirtualMidiPorts::launchpadId);
    EXPECT_EQ (log.take(), linesOf ({ note, "Startup: remembered Launchpad found " + arrow + " takeover (id: virtual-launchpad)", "Launchpad takeover: reset sent, body deferred (1 msgs)" }));
    EXPECT_EQ (launchpad().getMessages().front(), bytesOf (glow::progModeMessage (1)));
    link.reset();

    // The Launchpad is not plugged in: nothing is chosen until it is, then it is taken over.
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
    link = std::make_unique<LaunchpadLink> (ports);
    EXPECT_FALSE (link->takeOverRemembered (saved));
    EXPECT_FALSE (ports.hasLaunchpadOutput());
    EXPECT_EQ (log.take(), linesOf ({ note, "Launchpad not found: " + launchpadName + " " + dash + " it is taken over when it is plugged in" }));
    EXPECT_FALSE (link->checkConnection());

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    EXPECT_TRUE (link->checkConnection());
    EXPECT_EQ (ports.getLaunchpadIdentifier(), VirtualMidiPorts::launchpadId);
    EXPECT_EQ (log.take(), linesOf ({ "Launchpad reconnected: " + launchpadName, "Launchpad takeover: reset sent, body deferred (1 msgs)" }));
}

TEST_F (SchedulerTest, FailedDeferredBodyIsReportedAndDropped)
{
    start (true);
    launchpad().failSendsAfter (0);
    tick (2);
    EXPECT_EQ (log.take(), linesOf ({ "Startup: remembered Launchpad found " + arrow + " takeover (id: virtual-launchpad)", "Launchpad takeover: reset sent, body deferred (1 msgs)", "WARNING: MIDI send failed in deferred takeover body", "Launchpad takeover: body sent (1 msgs)" }));
}

// The DAW picture is built upright once a tick, handed on as it is (for the preview) and turned
// once for the device.
TEST_F (SchedulerTest, TheDawPictureIsUprightAndTheDeviceGetsItTurned)
{
    startTakenOver();
    dawPortName = VirtualMidiPorts::dawPortName;
    setParameter (ids::orientation, (float) Orientation::leftToRight);
    setParameter (ids::mode, 1.0f);
    tick();
    ASSERT_TRUE (dawPort->isOpen());

    fromDaw ({ 0xD0, 0x0C }); // strip 1 at level 12
    ports.waitUntilDelivered();
    tick();

    const auto upright = scheduler->getDawPicture();
    EXPECT_NE (upright[7][0], Color::off); // strip 1 rises from the bottom of the left column
    EXPECT_EQ (upright[7][1], Color::off);

    const auto pads = turned (upright, Orientation::leftToRight);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ (launchpad().getPad (row, col), Color::toRGB (pads[(size_t) row][(size_t) col])) << row << ", " << col;
}

//==============================================================================
TEST_F (SchedulerTest, OpeningTheDawPort)
{
    start (false);
    const auto notFound = [] (const juce::String& name)
    { return "WARNING: MCU port not found: " + name + " " + dash + " retrying every second"; };

    scheduler->openDawPort ({});
    EXPECT_TRUE (log.take().isEmpty()); // nothing was open, nothing is opened

    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    EXPECT_EQ (log.take(), linesOf ({ "MCU input opened: Glowstack Virtual DAW", "MCU output opened: Glowstack Virtual DAW" }));
    EXPECT_TRUE (dawPort->isOpen());
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));

    // A name that exists only as an output: no input to open, so its output stays closed too.
    scheduler->openDawPort (VirtualMidiPorts::launchpadName);
    EXPECT_EQ (log.take(), linesOf ({ "MCU port closed: Glowstack Virtual DAW", notFound (VirtualMidiPorts::launchpadName) }));
    EXPECT_FALSE (dawPort->isOpen());
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::launchpadId));

    dawPort->close();
    EXPECT_TRUE (log.take().isEmpty());

    // Reported once, not on every retry; again once another failure came in between.
    for (const auto& name : { "No such port", "No such port", "Another", "No such port" })
        scheduler->openDawPort (name);

    EXPECT_EQ (log.take(), linesOf ({ notFound ("No such port"), notFound ("Another"), notFound ("No such port") }));
}

// The application's own port: made, not looked for, so it never counts as gone; a host's
// handshake is answered through it.
TEST_F (SchedulerTest, TheOwnDawPortIsMadeAndAnswersTheHandshake)
{
    const juce::String ownName = MidiPorts::ownPortName;

    // A platform that cannot make ports looks for an outside port of that name instead.
    start (false);
    scheduler->openDawPort (ownName);
    EXPECT_EQ (log.take(), linesOf ({ "WARNING: MCU port not found: " + ownName + " " + dash + " retrying every second" }));

    ports.setCanCreatePorts (true);
    scheduler->openDawPort (ownName);
    auto lines = log.take();
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "MCU input opened: " + ownName);
    EXPECT_EQ (lines[1], "MCU output opened: " + ownName);
    EXPECT_TRUE (ports.isInputOpen (VirtualMidiPorts::ownInputId));
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::ownOutputId));
    EXPECT_TRUE (dawPort->isListed());

    ports.sendFromInput (VirtualMidiPorts::ownInputId, juce::MidiMessage::createSysExMessage (std::vector<std::uint8_t> { 0x00, 0x00, 0x66, 0x14, 0x00 }.data(), 5));
    ports.waitUntilDelivered();
    log.take();
    tick();
    ASSERT_EQ (ports.getSentToDaw().size(), 1u);
    EXPECT_EQ (log.take(), linesOf ({ "MCU handshake: device query answered as model 0x14 (Mackie Control)" }));

    dawPort->close();
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::ownInputId));
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::ownOutputId));
}

TEST_F (SchedulerTest, TheLaunchpadsOwnPortIsRefused)
{
    ports.chooseLaunchpad (VirtualMidiPorts::dawOutputId);
    start (false);
    log.take();

    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    EXPECT_EQ (log.take(), linesOf ({ "BLOCKED: refusing to open \"Glowstack Virtual DAW\" as MCU port " + dash + " it is already the Launchpad output device." }));
    EXPECT_FALSE (dawPort->isOpen());
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::dawInputId));

    // Once per choice, not once per retry.
    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (SchedulerTest, InboundMessagesAreRecordedProbedAndRouted)
{
    start (false);
    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    log.take();

    fromDaw ({ 0xD0, 0x3C });                                                             // strip 3, level 12: routed
    fromDaw ({ 0xD3, 0x4A });                                                             // channel pressure on channel 4, strip 4: routed
    fromDaw ({ 0x90, 0x05, 0x7F });                                                       // arm strip 5: routed
    fromDaw ({ 0x90, 0x08, 0x7F });                                                       // note 8: not routed
    fromDaw ({ 0xB0, 0x10, 0x41 });                                                       // controller: not routed
    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7 }); // 12-byte SysEx
    ports.waitUntilDelivered();

    const auto& meters = dawPort->getMeters();
    EXPECT_EQ (meters.getLevel (3).code, 12);
    EXPECT_EQ (meters.getLevel (4).code, 10);
    EXPECT_TRUE (meters.isArmed (5));
    EXPECT_FALSE (meters.isArmed (0));

    const auto lines = log.take();
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], juce::String ("PROBE[1/20] d0 3c"));
    EXPECT_EQ (lines[2], juce::String ("PROBE[3/20] 90 05 7f"));
    EXPECT_EQ (lines[5], juce::String ("PROBE[6/20] f0 00 00 66 14 00 01 02 03 04 05 f7"));

    EXPECT_TRUE (midiRingDump (256).endsWith ("  f0 00 00\n"));
    EXPECT_TRUE (midiRingDump (256).startsWith ("MIDI ring (last 6 of 6 inbound):"));

    for (int i = 0; i < 15; ++i)
        fromDaw ({ 0xD1, 0x11 });
    ports.waitUntilDelivered();

    const auto probes = log.take();
    ASSERT_EQ (probes.size(), 14); // the 21st message after the opening is not probed
    EXPECT_EQ (probes[13], juce::String ("PROBE[20/20] d1 11"));
}

//==============================================================================
TEST_F (SchedulerTest, HandshakeRequestsAreAnsweredOnTheDawOutput)
{
    start (false);
    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    log.take();

    // A host's burst of device queries: Mackie Control, its extender, Logic Control, its extender.
    // The surface is the first main unit asked for, and that alone.
    for (const auto model : { 0x14, 0x15, 0x10, 0x11 })
        fromDaw ({ 0xF0, 0x00, 0x00, 0x66, model, 0x00, 0xF7 });

    ports.waitUntilDelivered();
    EXPECT_TRUE (ports.getSentToDaw().empty()); // the input thread only records the request
    log.take();

    tick();
    const auto sent = ports.getSentToDaw();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (bytesOf (sent[0]), (std::vector<std::uint8_t> { 0xF0, 0x00, 0x00, 0x66, 0x14, 0x01, 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31, 0x12, 0x34, 0x56, 0x78, 0xF7 }));
    EXPECT_EQ (log.take(), linesOf ({ "MCU handshake: device query answered as model 0x14 (Mackie Control)" }));

    // A failed send is reported and the port stays open.
    ports.setDawOutputFails (true);
    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7 });
    ports.waitUntilDelivered();
    log.take();
    tick();
    EXPECT_EQ (log.take(), linesOf ({ "ERROR: MCU handshake: the answer to the firmware version request could not be sent " + dash + " the DAW port stays open" }));
    EXPECT_TRUE (dawPort->isOpen());
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
}

TEST_F (SchedulerTest, TheSurfaceTakesANewIdentityOnlyWhenThePortReopens)
{
    start (false);
    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    const auto queryAnswered = [this] (int model)
    {
        fromDaw ({ 0xF0, 0x00, 0x00, 0x66, model, 0x00, 0xF7 });
        ports.waitUntilDelivered();
        const auto sentBefore = ports.getSentToDaw().size();
        log.take();
        tick();
        const auto sent = ports.getSentToDaw();

        if (sent.size() != sentBefore + 1)
            return false;

        const auto answer = bytesOf (sent.back());
        return answer[4] == model && answer[5] == 0x01;
    };

    EXPECT_TRUE (queryAnswered (0x10));
    EXPECT_EQ (log.take(), linesOf ({ "MCU handshake: device query answered as model 0x10 (Logic Control)" }));

    EXPECT_FALSE (queryAnswered (0x14));
    EXPECT_TRUE (log.take().isEmpty()); // left unanswered without a word

    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    EXPECT_TRUE (queryAnswered (0x14));
    EXPECT_EQ (log.take(), linesOf ({ "MCU handshake: device query answered as model 0x14 (Mackie Control)" }));
}

TEST_F (SchedulerTest, HandshakeNeedsAnOpenDawOutput)
{
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, false);
    start (false);
    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    ASSERT_TRUE (dawPort->isOpen());

    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7 });
    ports.waitUntilDelivered();
    log.take();
    tick();
    EXPECT_TRUE (log.take().isEmpty());

    // Not kept for later either: a port opened afterwards hears nothing of it.
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, true);
    scheduler->openDawPort (VirtualMidiPorts::dawPortName);
    tick();
    EXPECT_TRUE (ports.getSentToDaw().empty());
}

//==============================================================================
// After the shutdown nothing runs, not even a tick that the timer had already queued.
TEST_F (SchedulerTest, NothingRunsAfterShutDown)
{
    startTakenOver();
    produceFrame (1.0f);
    const auto sent = launchpad().getMessageCount();
    scheduler->shutDown();
    tick (Scheduler::statisticsTicks);
    EXPECT_EQ (launchpad().getMessageCount(), sent);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (SchedulerTest, TheTickListenerHearsEveryTickAndEachWindowsEnd)
{
    startTakenOver();
    int ticks = 0;
    int windowsEnded = 0;
    scheduler->setTickListener ([&] (bool statisticsWindowEnded)
                                {
                                    ++ticks;
                                    windowsEnded += statisticsWindowEnded ? 1 : 0; });

    tick (2 * Scheduler::statisticsTicks);
    EXPECT_EQ (ticks, 2 * Scheduler::statisticsTicks);
    EXPECT_EQ (windowsEnded, 2);

    scheduler->shutDown();
    tick();
    EXPECT_EQ (ticks, 2 * Scheduler::statisticsTicks);
}
