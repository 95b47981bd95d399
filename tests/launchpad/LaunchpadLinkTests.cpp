// SPDX-License-Identifier: GPL-3.0-or-later
// The Launchpad link alone on the emulated devices: what the device receives when it is taken
// over, handed back, replugged or chosen away from, and what is logged when a send fails.
#include "device/LaunchpadProtocol.h"
#include "emulation/VirtualMidiPorts.h"
#include "launchpad/LaunchpadLink.h"
#include "log/Log.h"
#include "tests/log/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using namespace glow;
using namespace glow::test;
using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> bytesOf (const juce::MidiBuffer& sequence)
{
    std::vector<Bytes> messages;

    for (const auto metadata : sequence)
        messages.emplace_back (metadata.data, metadata.data + metadata.numBytes);

    return messages;
}

class LaunchpadLinkTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::Logger::setCurrentLogger (&log); }
    void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

    LaunchpadEmulator& launchpad() { return ports.getLaunchpad(); }

    // The Launchpad chosen and taken over, the deferred body sent.
    void takeOver()
    {
        ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
        ASSERT_TRUE (link.takeOverRemembered ({}));
        tickTakeover();
        log.take();
    }

    void tickTakeover()
    {
        for (int i = 0; i < LaunchpadLink::takeoverTicks; ++i)
            link.continueTakeover();
    }

    // What the device received since the given count of messages.
    std::vector<Bytes> receivedSince (size_t count)
    {
        const auto messages = launchpad().getMessages();
        return { messages.begin() + (long) std::min (count, messages.size()), messages.end() };
    }

    VirtualMidiPorts ports;
    LogCapture log;
    LaunchpadLink link { ports };
};
} // namespace

//==============================================================================
TEST_F (LaunchpadLinkTest, TakeoverSendsTheModeAtOnceAndTheBlankingTwoTicksLater)
{
    const auto takeover = bytesOf (takeoverSequence());
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

    ASSERT_TRUE (link.takeOverRemembered ({}));
    EXPECT_EQ (launchpad().getMessages(), (std::vector<Bytes> { takeover[0] }));
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::programmer);
    EXPECT_EQ (link.getTakeoverCountdown(), LaunchpadLink::takeoverTicks);
    EXPECT_TRUE (hasLineContaining (log.take(), "body deferred"));

    EXPECT_TRUE (link.continueTakeover());
    EXPECT_EQ (launchpad().getMessageCount(), 1) << "the body waits for the device to leave its boot state";
    EXPECT_TRUE (link.continueTakeover());
    EXPECT_EQ (launchpad().getMessages(), takeover);
    EXPECT_EQ (log.take(), juce::StringArray ("Launchpad takeover: body sent (1 msgs)"));

    EXPECT_FALSE (link.continueTakeover()) << "no takeover is pending any more";
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (LaunchpadLinkTest, ShutdownAndChoosingAnotherDeviceHandTheLaunchpadBack)
{
    const auto reset = bytesOf (resetSequence());

    takeOver();
    auto before = (size_t) launchpad().getMessageCount();
    link.sendShutdownReset();
    EXPECT_EQ (receivedSince (before), reset);
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::live);
    EXPECT_EQ (log.take(), juce::StringArray ("Shutdown: Launchpad blanked and returned to Live mode"));

    // Chosen away from: the Launchpad is released through a connection of its own, and the new
    // device is taken over.
    takeOver();
    before = (size_t) launchpad().getMessageCount();
    ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
    EXPECT_TRUE (link.followChoice());
    EXPECT_EQ (receivedSince (before), reset);
    EXPECT_EQ (log.take(), juce::StringArray ("Launchpad released: Launchpad Mini MK3 (virtual) blanked and returned to Live mode", "Device change " + LogText::arrow + " takeover triggered (id: virtual-other-out)", "Launchpad takeover: reset sent, body deferred (1 msgs)", "MIDI output changed: virtual-other-out"));

    // Chosen again while nothing changed: nothing happens.
    EXPECT_FALSE (link.followChoice());
}

TEST_F (LaunchpadLinkTest, AReplugIsNoticedAndTakenOverAgain)
{
    takeOver();
    EXPECT_FALSE (link.checkConnection());

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    EXPECT_FALSE (link.checkConnection());
    EXPECT_FALSE (link.canSend());
    EXPECT_EQ (log.take(), juce::StringArray ("Launchpad disconnected: Launchpad Mini MK3 (virtual)"));

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    const auto before = (size_t) launchpad().getMessageCount();
    EXPECT_TRUE (link.checkConnection());
    tickTakeover();
    EXPECT_EQ (receivedSince (before), bytesOf (takeoverSequence()));
    EXPECT_TRUE (link.canSend());
    EXPECT_TRUE (hasLineContaining (log.take(), "Launchpad reconnected: Launchpad Mini MK3 (virtual)"));
}

// The platform reopens a saved Launchpad by its identifier, which another device may hold by the
// next start: the saved name decides, and the device of another name gets nothing. The only test
// that holds the startup's lines whole.
TEST_F (LaunchpadLinkTest, ARememberedIdentifierHeldByAnotherDeviceIsNotTakenOver)
{
    const MidiPortInfo saved { VirtualMidiPorts::launchpadName, VirtualMidiPorts::otherOutputId };
    const juce::String launchpadName = VirtualMidiPorts::launchpadName;
    const auto note = "NOTE: the remembered Launchpad's id virtual-other-out belongs to another device now " + LogText::dash + " looking for " + launchpadName + " by its name";

    // The Launchpad is listed under its own identifier: it is chosen instead.
    {
        VirtualMidiPorts casePorts;
        casePorts.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
        LaunchpadLink caseLink { casePorts };
        EXPECT_TRUE (caseLink.takeOverRemembered (saved));
        EXPECT_EQ (casePorts.getLaunchpadIdentifier(), VirtualMidiPorts::launchpadId);
        EXPECT_EQ (log.take(), juce::StringArray (note, "Startup: remembered Launchpad found " + LogText::arrow + " takeover (id: virtual-launchpad)", "Launchpad takeover: reset sent, body deferred (1 msgs)"));
        EXPECT_EQ (casePorts.getLaunchpad().getMessages().front(), bytesOf (takeoverSequence()).front());
    }

    // The Launchpad is not plugged in: nothing is chosen until it is, then it is taken over.
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
    EXPECT_FALSE (link.takeOverRemembered (saved));
    EXPECT_FALSE (ports.hasLaunchpadOutput());
    EXPECT_EQ (log.take(), juce::StringArray (note, "Launchpad not found: " + launchpadName + " " + LogText::dash + " it is taken over when it is plugged in"));
    EXPECT_FALSE (link.checkConnection());
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::otherOutputId));

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    EXPECT_TRUE (link.checkConnection());
    EXPECT_EQ (ports.getLaunchpadIdentifier(), VirtualMidiPorts::launchpadId);
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "Launchpad reconnected: " + launchpadName, "body deferred" }));
}

//==============================================================================
// Every send the link makes can fail: each failure is logged with its own line, ends that burst,
// leaves no takeover pending, and a later takeover reaches the device whole.
TEST_F (LaunchpadLinkTest, FailedSendsAreReportedAndEndTheirBurst)
{
    struct Case
    {
        const char* name;
        bool takenOverFirst;
        int sendsBeforeFailure;
        std::function<void (LaunchpadLink&, VirtualMidiPorts&)> act;
        std::vector<juce::String> lines; // each contained in a line of its own, in this order
        size_t received;                 // messages the device got before the failure
        bool stillChosen;                // the Launchpad is still the chosen device afterwards
    };

    const auto takeOverAtStart = [] (LaunchpadLink& l, VirtualMidiPorts& p)
    {
        p.chooseLaunchpad (VirtualMidiPorts::launchpadId);
        l.takeOverRemembered ({});

        for (int i = 0; i < LaunchpadLink::takeoverTicks; ++i)
            l.continueTakeover();
    };

    const Case cases[] = {
        { "the takeover's first message", false, 0, takeOverAtStart, { "WARNING: reset send failed during takeover" }, 0, true },
        { "the deferred takeover body", false, 1, takeOverAtStart, { "WARNING: MIDI send failed in deferred takeover body", "Launchpad takeover: body sent (1 msgs)" }, 1, true },
        { "the shutdown reset's blanking", true, 0, [] (LaunchpadLink& l, VirtualMidiPorts&)
          { l.sendShutdownReset(); },
          { "WARNING: MIDI send failed during shutdown reset" },
          0,
          true },
        { "the shutdown reset's Live mode", true, 1, [] (LaunchpadLink& l, VirtualMidiPorts&)
          { l.sendShutdownReset(); },
          { "WARNING: MIDI send failed during shutdown reset" },
          1,
          true },
        { "a burst outside the queues", true, 0, [] (LaunchpadLink& l, VirtualMidiPorts&)
          { l.sendAll (resetSequence(), "the burst failed"); },
          { "the burst failed" },
          0,
          true },
        { "the release of the device chosen away from", true, 0, [] (LaunchpadLink& l, VirtualMidiPorts& p)
          {
              p.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
              l.followChoice();
          },
          { "WARNING: MIDI send failed while releasing Launchpad Mini MK3 (virtual)" },
          0,
          false },
    };

    for (const auto& c : cases)
    {
        VirtualMidiPorts casePorts;
        LaunchpadLink caseLink { casePorts };
        auto& device = casePorts.getLaunchpad();

        if (c.takenOverFirst)
            takeOverAtStart (caseLink, casePorts);

        log.take();
        const auto before = (size_t) device.getMessageCount();
        device.failSendsAfter (c.sendsBeforeFailure);
        c.act (caseLink, casePorts);

        EXPECT_TRUE (hasLinesInOrder (log.take(), c.lines)) << c.name;

        EXPECT_EQ ((size_t) device.getMessageCount() - before, c.received) << c.name;

        if (! c.stillChosen)
            continue;

        EXPECT_EQ (caseLink.getTakeoverCountdown(), 0) << c.name;
        EXPECT_FALSE (caseLink.continueTakeover()) << c.name;

        device.failSendsAfter (-1);
        const auto beforeRetake = (size_t) device.getMessageCount();
        caseLink.sendTakeover();

        for (int i = 0; i < LaunchpadLink::takeoverTicks; ++i)
            caseLink.continueTakeover();

        const auto messages = device.getMessages();
        EXPECT_EQ (std::vector<Bytes> (messages.begin() + (long) beforeRetake, messages.end()), bytesOf (takeoverSequence())) << c.name;
        EXPECT_EQ (device.getMode(), LaunchpadEmulator::Mode::programmer) << c.name;
    }
}

//==============================================================================
// The Launchpad's own input is open while the device is taken over: its presses reach the link.
// Choosing no device, a replug and the shutdown close it; the takeover after a replug opens it
// again.
TEST_F (LaunchpadLinkTest, TheLaunchpadsInputFollowsTheOutput)
{
    const auto pressed = [this] (int pad)
    {
        ports.pressOnLaunchpad (pad, true);
        ports.waitUntilDelivered();
        return link.takePresses().pads == padAt (XYLayout::rowOfNote ((std::uint8_t) pad), XYLayout::colOfNote ((std::uint8_t) pad));
    };

    takeOver();
    EXPECT_TRUE (ports.isInputOpen (VirtualMidiPorts::launchpadInputId));
    EXPECT_EQ (link.getInputName(), VirtualMidiPorts::launchpadName);
    EXPECT_TRUE (pressed (45));

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    EXPECT_FALSE (link.checkConnection());
    EXPECT_FALSE (link.hasInput());
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::launchpadInputId));

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    EXPECT_TRUE (link.checkConnection());
    tickTakeover();
    EXPECT_TRUE (link.hasInput());
    EXPECT_TRUE (pressed (88));

    ports.chooseLaunchpad ({});
    link.followChoice();
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::launchpadInputId));

    takeOver();
    EXPECT_TRUE (link.hasInput());
    link.sendShutdownReset();
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::launchpadInputId));
}

// An input that cannot be opened is reported once, not at every replug check that tries it again;
// once it can, the next check opens it, and the output was driven all along.
TEST_F (LaunchpadLinkTest, AMissingInputIsReportedOnceAndOpenedWhenItCan)
{
    ports.setInputsCanOpen (false);
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    ASSERT_TRUE (link.takeOverRemembered ({}));
    tickTakeover();
    EXPECT_FALSE (link.hasInput());
    EXPECT_TRUE (link.canSend());

    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (link.checkConnection());

    EXPECT_EQ (countLinesContaining (log.take(), "WARNING: Launchpad input could not be opened: Launchpad Mini MK3 (virtual)"), 1);

    ports.setInputsCanOpen (true);
    EXPECT_FALSE (link.checkConnection());
    EXPECT_TRUE (link.hasInput());
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (LaunchpadLinkTest, TheInputIsLookedForByTheOutputsNameThenWithInAndOutExchanged)
{
    struct Case
    {
        juce::String output;
        juce::StringArray inputs;
    };

    const Case cases[] = {
        { "LPMiniMK3 MIDI", { "LPMiniMK3 MIDI" } },
        { "LPMiniMK3 MIDI Out", { "LPMiniMK3 MIDI Out", "LPMiniMK3 MIDI In" } },
        { "MIDIOUT2 (LPMiniMK3 MIDI)", { "MIDIOUT2 (LPMiniMK3 MIDI)", "MIDIIN2 (LPMiniMK3 MIDI)" } },
        { "Launchpad OUT", { "Launchpad OUT", "Launchpad IN" } },
        { "Outboard Launchpad", { "Outboard Launchpad" } },
        { "", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LaunchpadLink::inputNamesFor (c.output), c.inputs) << c.output;
}
