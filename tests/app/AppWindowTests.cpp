// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its scheduler on emulated devices. The timer is stopped; every tick is a
// direct call, so the tests see exactly what each tick does.
#include "app/Log.h"
#include "tests/app/AppWindowFixture.h"
#include "tests/ui/FindById.h"
#include "ui/ModeTab.h"

#include <gtest/gtest.h>

namespace
{
using namespace glow::test;

class AppWindowTest : public AppWindowFixture
{
protected:
    // Starts with the Launchpad and lets the takeover finish.
    void startTakenOver()
    {
        start (true);
        tick (2);
        log.take();
    }
};
} // namespace

//==============================================================================
TEST_F (AppWindowTest, StartWithoutLaunchpadTakesNothingOver)
{
    start (false);
    EXPECT_EQ (window->getMidiDeviceId(), juce::String());
    EXPECT_TRUE (log.take().isEmpty());

    produceFrame (1.0f);
    tick (3);
    EXPECT_EQ (launchpad().getMessageCount(), 0);
    // The editor keeps its own size inside the window, whatever the title bar.
    const auto* content = window->getContentComponent();
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (640, 445));
    EXPECT_EQ (content->getChildComponent (0)->getBounds(), juce::Rectangle<int> (640, 445));
}

// A native window replaced after it was shown flashes, and a tool that holds it loses the window.
// JUCE numbers native windows in steps of two: the window's must follow the probe's directly.
TEST_F (AppWindowTest, OneNativeWindowWithItsTitleBar)
{
    juce::Component probe;
    probe.addToDesktop (0);
    const auto probeId = probe.getPeer()->getUniqueID();
    probe.removeFromDesktop();

    start (false);
    const auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getUniqueID(), probeId + 2);
    EXPECT_NE (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (AppWindowTest, RememberedLaunchpadIsTakenOverThenPainted)
{
    start (true);
    EXPECT_EQ (launchpad().getMessages(), std::vector<std::vector<std::uint8_t>> { bytesOf (glow::progModeMessage (1)) });
    EXPECT_EQ (log.take(), linesOf ({ "Startup: remembered Launchpad found " + kArrow + " takeover (id: virtual-launchpad)", "Launchpad takeover: reset sent, body deferred (1 msgs)" }));

    produceFrame (1.0f);

    tick(); // counts down only
    EXPECT_EQ (launchpad().getMessageCount(), 1);

    tick(); // the deferred blanking fill
    ASSERT_EQ (launchpad().getMessageCount(), 2);
    EXPECT_EQ (launchpad().getMessages()[1], bytesOf (glow::surfaceFillMessage ({ 0, 0, 0 })));
    EXPECT_EQ (log.take(), linesOf ({ "Launchpad takeover: body sent (1 msgs)" }));

    tick(); // the first normal tick drains the processor
    ASSERT_EQ (launchpad().getMessageCount(), 3);
    EXPECT_EQ (launchpad().getMessages()[2].size(), 328u);
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::Programmer);
    EXPECT_EQ (launchpad().getPad (7, 3), glow::Color::toRGB (0x7F));
    EXPECT_EQ (launchpad().getPad (2, 4), glow::Color::toRGB (0x3F));
    EXPECT_EQ (launchpad().getPad (1, 4), glow::Color::Rgb {});
    EXPECT_TRUE (launchpad().getErrors().isEmpty());
}

TEST_F (AppWindowTest, FailedFirstTakeoverMessageSetsNoCountdown)
{
    launchpad().failSendsAfter (0);
    start (true);
    EXPECT_EQ (log.take(), linesOf ({ "Startup: remembered Launchpad found " + kArrow + " takeover (id: virtual-launchpad)", "WARNING: reset send failed during takeover" }));
    EXPECT_EQ (window->getTakeoverCountdown(), 0);

    launchpad().failSendsAfter (-1);
    produceFrame (1.0f);
    tick(); // a normal tick at once
    EXPECT_EQ (launchpad().getMessageCount(), 1);
    EXPECT_EQ (launchpad().getMessages()[0].size(), 328u);
}

TEST_F (AppWindowTest, FailedDeferredBodyIsReportedAndDropped)
{
    start (true);
    launchpad().failSendsAfter (0);
    tick (2);
    EXPECT_EQ (log.take(), linesOf ({ "Startup: remembered Launchpad found " + kArrow + " takeover (id: virtual-launchpad)", "Launchpad takeover: reset sent, body deferred (1 msgs)", "WARNING: MIDI send failed in deferred takeover body", "Launchpad takeover: body sent (1 msgs)" }));
}

TEST_F (AppWindowTest, BacklogIsSentTwentyPerTickInOrder)
{
    startTakenOver();
    const auto before = launchpad().getMessageCount();

    produceChangingFrames (45);

    const int expected[] = { 20, 40, 45, 45 };
    for (auto total : expected)
    {
        tick();
        EXPECT_EQ (launchpad().getMessageCount() - before, total);
    }
}

TEST_F (AppWindowTest, AudioSendFailureDropsTheQueueWithItsDepth)
{
    startTakenOver();
    produceChangingFrames (3);

    launchpad().failSendsAfter (0);
    tick();
    EXPECT_EQ (log.take(), linesOf ({ "ERROR: MIDI send failed in audio mode " + kDash + " device may have disconnected (queue depth: 3)" }));
    EXPECT_TRUE (window->getAudioQueue().empty());
}

TEST_F (AppWindowTest, ModeSwitchesBetweenAudioAndDaw)
{
    startTakenOver();
    produceFrame (1.0f);
    tick();
    ASSERT_NE (launchpad().getPad (7, 3), glow::Color::Rgb {});

    setParameter ("mode", 1.0f);
    tick();
    EXPECT_EQ (log.take(), linesOf ({ "MODE SWITCH " + kArrow + " DAW" }));
    EXPECT_TRUE (window->isMcuActive());
    EXPECT_TRUE (processor().isMcuMode());
    EXPECT_TRUE (processor().isDawGridValid());
    EXPECT_EQ (launchpad().getPad (7, 3), glow::Color::Rgb {}); // the blank DAW meter repainted every pad

    setParameter ("mode", 0.0f);
    tick();
    EXPECT_EQ (log.take(), linesOf ({ "MODE SWITCH " + kArrow + " Audio" }));
    EXPECT_FALSE (window->isMcuActive());
    EXPECT_FALSE (processor().isMcuMode());
    EXPECT_FALSE (processor().isDawGridValid());

    produceFrame (1.0f); // the forced refresh repaints the audio meter in full
    tick();
    EXPECT_EQ (launchpad().getMessages().back().size(), 328u);
    EXPECT_NE (launchpad().getPad (7, 3), glow::Color::Rgb {});
}

// The editor has no timer of its own: the window's ticks refresh it, every second one.
TEST_F (AppWindowTest, TheWindowsTicksRefreshTheEditor)
{
    startTakenOver();
    auto* mcuTab = dynamic_cast<glow::ModeTab*> (findById (*window, "mcuTab"));
    ASSERT_NE (mcuTab, nullptr);

    for (const auto mode : { 1.0f, 0.0f, 1.0f })
    {
        setParameter ("mode", mode);
        tick (2);
        EXPECT_EQ (mcuTab->isActive(), mode == 1.0f);
    }
}

TEST_F (AppWindowTest, DawModeWithASavedPortOpensItAndRetries)
{
    startTakenOver();
    window->getMcuSettings().setValue ("mcuPortName", VirtualMidiPorts::dawPortName);
    ports.setInputsCanOpen (false);

    setParameter ("mode", 1.0f);
    tick();
    EXPECT_FALSE (window->isMcuPortOpen());
    EXPECT_EQ (log.take(), linesOf ({ "MODE SWITCH " + kArrow + " DAW", "WARNING: MCU port could not be opened: Glowstack Virtual DAW " + kDash + " retrying every second" }));

    // The retry, once a statistics window, opens it.
    ports.setInputsCanOpen (true);
    tick (AppWindow::statisticsTicks);
    EXPECT_TRUE (window->isMcuPortOpen());
    EXPECT_TRUE (log.take().contains ("MCU input opened: Glowstack Virtual DAW"));
}

TEST_F (AppWindowTest, AMissingDawPortIsLookedForOnceASecondAndReportedOnce)
{
    startTakenOver();
    const auto tenSeconds = 10 * AppWindow::timerHz;

    // What ten seconds in DAW mode cost without a port to look for: the editor's and the Launchpad
    // link's own listings.
    setParameter ("mode", 1.0f);
    tick();
    auto listingsBefore = ports.getListingCount();
    tick (tenSeconds);
    const auto listingsWithoutPort = ports.getListingCount() - listingsBefore;

    setParameter ("mode", 0.0f);
    tick();
    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, false);
    window->getMcuSettings().setValue ("mcuPortName", VirtualMidiPorts::dawPortName);
    log.take();

    setParameter ("mode", 1.0f);
    tick();
    listingsBefore = ports.getListingCount();
    tick (tenSeconds);
    EXPECT_LE (ports.getListingCount() - listingsBefore - listingsWithoutPort, 10);
    juce::StringArray lines;
    for (const auto& line : log.take())
        if (! line.startsWith ("RATE "))
            lines.add (line);
    EXPECT_EQ (lines, linesOf ({ "MODE SWITCH " + kArrow + " DAW", "WARNING: MCU port not found: Glowstack Virtual DAW " + kDash + " retrying every second" }));
    EXPECT_TRUE (processor().isMcuMode()); // all along: nothing queues up for the audio meter

    // The port appears four seconds later: it is opened within the statistics window that follows.
    tick (4 * AppWindow::timerHz);
    ports.setDevicePresent (VirtualMidiPorts::dawInputId, true);
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, true);
    tick (AppWindow::statisticsTicks);
    EXPECT_TRUE (window->isMcuPortOpen());
    EXPECT_TRUE (log.take().contains ("MCU input opened: Glowstack Virtual DAW"));
}

TEST_F (AppWindowTest, APortChosenInDawModeIsOpenedAtOnce)
{
    startTakenOver();
    setParameter ("mode", 1.0f);
    tick();

    window->getMcuSettings().setValue ("mcuPortName", VirtualMidiPorts::dawPortName);
    tick();
    EXPECT_TRUE (window->isMcuPortOpen());
}

//==============================================================================
TEST_F (AppWindowTest, OpeningTheDawPort)
{
    start (false);
    const juce::String note = "NOTE: Launchpad MIDI input not yet opened " + kDash + " bank switching requires opening the Launchpad as both input and output.";

    const auto notFound = [] (const juce::String& name)
    { return "WARNING: MCU port not found: " + name + " " + kDash + " retrying every second"; };

    window->openMcuPort ({});
    EXPECT_TRUE (log.take().isEmpty()); // nothing was open, nothing is opened

    window->openMcuPort (VirtualMidiPorts::dawPortName);
    EXPECT_EQ (log.take(), linesOf ({ "MCU input opened: Glowstack Virtual DAW", "MCU output opened: Glowstack Virtual DAW", note }));
    EXPECT_TRUE (window->isMcuPortOpen());
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));

    // A name that exists only as an output: no input to open, so its output stays closed too.
    window->openMcuPort (VirtualMidiPorts::launchpadName);
    EXPECT_EQ (log.take(), linesOf ({ "MCU port closed: Glowstack Virtual DAW", notFound (VirtualMidiPorts::launchpadName) }));
    EXPECT_FALSE (window->isMcuPortOpen());
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::launchpadId));

    window->closeMcuPort();
    EXPECT_TRUE (log.take().isEmpty());

    // Reported once, not on every retry; again once another failure came in between.
    for (const auto& name : { "No such port", "No such port", "Another", "No such port" })
        window->openMcuPort (name);

    EXPECT_EQ (log.take(), linesOf ({ notFound ("No such port"), notFound ("Another"), notFound ("No such port") }));
}

TEST_F (AppWindowTest, TheLaunchpadsOwnPortIsRefused)
{
    ports.chooseLaunchpad (VirtualMidiPorts::dawOutputId);
    start (false);
    log.take();

    window->openMcuPort (VirtualMidiPorts::dawPortName);
    EXPECT_EQ (log.take(), linesOf ({ "BLOCKED: refusing to open \"Glowstack Virtual DAW\" as MCU port " + kDash + " it is already the Launchpad output device." }));
    EXPECT_FALSE (window->isMcuPortOpen());
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::dawInputId));

    // Once per choice, not once per retry.
    window->openMcuPort (VirtualMidiPorts::dawPortName);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (AppWindowTest, InboundMessagesAreRecordedProbedAndRouted)
{
    start (false);
    window->openMcuPort (VirtualMidiPorts::dawPortName);
    log.take();

    fromDaw ({ 0xD0, 0x3C });                                                             // strip 3, level 12: routed
    fromDaw ({ 0xD3, 0x4A });                                                             // channel pressure on channel 4, strip 4: routed
    fromDaw ({ 0x90, 0x05, 0x7F });                                                       // arm strip 5: routed
    fromDaw ({ 0x90, 0x08, 0x7F });                                                       // note 8: not routed
    fromDaw ({ 0xB0, 0x10, 0x41 });                                                       // controller: not routed
    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7 }); // 12-byte SysEx
    ports.waitUntilDelivered();

    const auto& receiver = window->getMcuReceiver();
    EXPECT_EQ (receiver.getLevel (3), 12);
    EXPECT_EQ (receiver.getLevel (4), 10);
    EXPECT_TRUE (receiver.isArmed (5));
    EXPECT_FALSE (receiver.isArmed (0));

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
TEST_F (AppWindowTest, RateLineOnlyWhenSomethingMoved)
{
    startTakenOver();
    tick (AppWindow::statisticsTicks);
    EXPECT_TRUE (log.take().isEmpty());

    window->openMcuPort (VirtualMidiPorts::dawPortName);
    fromDaw ({ 0xD0, 0x3C });
    fromDaw ({ 0xD0, 0x3B });
    fromDaw ({ 0xD0, 0x3A });
    ports.waitUntilDelivered();
    window->closeMcuPort();
    log.take();

    produceChangingFrames (5);

    tick (AppWindow::statisticsTicks);
    EXPECT_EQ (log.take(), linesOf ({ "RATE in=3 audio=5 mcu=0 mcu_queue=0 audio_queue=0" }));
}

TEST_F (AppWindowTest, LogIsTrimmedEverySixtyStatisticsWindows)
{
    start (false);

    auto logFile = standaloneLogFile();
    logFile.getParentDirectory().createDirectory();
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "12:00:00.000  line " + std::to_string (i) + " of a long log\r\n";
    logFile.replaceWithData (big.data(), big.size());
    ASSERT_GT (logFile.getSize(), AppWindow::trimmedLogBytes);

    tick (AppWindow::statisticsTicks * AppWindow::trimWindows - 1);
    EXPECT_GT (logFile.getSize(), AppWindow::trimmedLogBytes);
    tick();
    EXPECT_LE (logFile.getSize(), AppWindow::trimmedLogBytes);
    EXPECT_TRUE (logFile.loadFileAsString().endsWith ("line 19999 of a long log\r\n"));
}

//==============================================================================
TEST_F (AppWindowTest, DeviceChanges)
{
    startTakenOver();
    const auto before = launchpad().getMessageCount();

    window->changeListenerCallback (&ports.getChangeBroadcaster()); // an audio change: same device
    EXPECT_TRUE (log.take().isEmpty());

    ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId); // A -> B: B is taken over, A gets no reset
    EXPECT_EQ (log.take(), linesOf ({ "Device change " + kArrow + " takeover triggered (id: virtual-other-out)", "Launchpad takeover: reset sent, body deferred (1 msgs)", "MIDI output changed: virtual-other-out" }));
    EXPECT_EQ (launchpad().getMessageCount(), before);

    ports.chooseLaunchpad ({});
    EXPECT_EQ (log.take(), linesOf ({ "MIDI output changed: disconnected" }));

    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    EXPECT_EQ (launchpad().getMessages().back(), bytesOf (glow::progModeMessage (1)));
}

TEST_F (AppWindowTest, ShutdownResetIsSentOnce)
{
    startTakenOver();
    window->prepareForShutdown();
    window->prepareForShutdown();
    window.reset();

    const auto messages = launchpad().getMessages();
    ASSERT_GE (messages.size(), 2u);
    EXPECT_EQ (messages[messages.size() - 2], bytesOf (glow::surfaceFillMessage ({ 0, 0, 0 })));
    EXPECT_EQ (messages.back(), bytesOf (glow::progModeMessage (0)));
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::Live);
    EXPECT_EQ (log.take(), linesOf ({ "Shutdown: Launchpad blanked and returned to Live mode" }));
}

TEST_F (AppWindowTest, FailedShutdownResetStillFinishes)
{
    startTakenOver();
    launchpad().failSendsAfter (0);
    window.reset();
    EXPECT_EQ (log.take(), linesOf ({ "WARNING: MIDI send failed during shutdown reset", "Shutdown: Launchpad blanked and returned to Live mode" }));
}

//==============================================================================
TEST_F (AppWindowTest, HandshakeRequestsAreAnsweredOnTheDawOutput)
{
    start (false);
    window->openMcuPort (VirtualMidiPorts::dawPortName);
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
    EXPECT_EQ (log.take(), linesOf ({ "ERROR: MCU handshake: the answer to the firmware version request could not be sent " + kDash + " the DAW port stays open" }));
    EXPECT_TRUE (window->isMcuPortOpen());
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
}

TEST_F (AppWindowTest, TheSurfaceTakesANewIdentityOnlyWhenThePortReopens)
{
    start (false);
    window->openMcuPort (VirtualMidiPorts::dawPortName);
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

    window->openMcuPort (VirtualMidiPorts::dawPortName);
    EXPECT_TRUE (queryAnswered (0x14));
    EXPECT_EQ (log.take(), linesOf ({ "MCU handshake: device query answered as model 0x14 (Mackie Control)" }));
}

TEST_F (AppWindowTest, HandshakeNeedsAnOpenDawOutput)
{
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, false);
    start (false);
    window->openMcuPort (VirtualMidiPorts::dawPortName);
    ASSERT_TRUE (window->isMcuPortOpen());

    fromDaw ({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7 });
    ports.waitUntilDelivered();
    log.take();
    tick();
    EXPECT_TRUE (log.take().isEmpty());

    // Not kept for later either: a port opened afterwards hears nothing of it.
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, true);
    window->openMcuPort (VirtualMidiPorts::dawPortName);
    tick();
    EXPECT_TRUE (ports.getSentToDaw().empty());
}
