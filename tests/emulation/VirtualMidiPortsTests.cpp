// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulation/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace glow;

namespace
{
// Takes both kinds of callback. MIDI messages arrive on a delivery thread and are stored under the
// lock; change callbacks are merely counted, as the tests expect them before the call that caused
// them returns.
struct Recorder : public juce::MidiInputCallback, public juce::ChangeListener
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Both vectors grow under the same lock, so index i in each belongs to the same message.
        messages.push_back (message);
        threads.push_back (std::this_thread::get_id());
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    // Hold this to read the vectors while an input is still started. Don't hold it over
    // waitUntilDelivered(), since the callback needs it to finish.
    std::mutex lock;
    std::vector<juce::MidiMessage> messages;
    std::vector<std::thread::id> threads;
    int changes = 0;
};
} // namespace

TEST (VirtualMidiPorts, ListsTheEmulatedDevices)
{
    VirtualMidiPorts ports;
    const auto outputs = ports.getAvailableOutputs();
    const auto inputs = ports.getAvailableInputs();

    ASSERT_EQ (outputs.size(), 3);
    // The order is checked as well as the names. The same names turn up among outputs and inputs,
    // so a name alone doesn't tell the direction; the identifiers do.
    EXPECT_EQ (outputs[0].name, juce::String ("Launchpad Mini MK3 (virtual)"));
    EXPECT_EQ (outputs[1].name, juce::String ("Glowstack Virtual DAW"));
    EXPECT_EQ (outputs[2].name, juce::String ("Other MIDI (virtual)"));
    ASSERT_EQ (inputs.size(), 3);
    EXPECT_EQ (inputs[0].name, juce::String ("Glowstack Virtual DAW"));
    EXPECT_EQ (inputs[1].name, juce::String ("Other MIDI (virtual)"));
    EXPECT_EQ (inputs[2].name, juce::String ("Launchpad Mini MK3 (virtual)")) << "the Launchpad's own input";
}

TEST (VirtualMidiPorts, ChoosingTheLaunchpadNotifiesSynchronouslyOnlyOnChange)
{
    VirtualMidiPorts ports;
    Recorder recorder;
    ports.getChangeBroadcaster().addChangeListener (&recorder);

    // With nothing chosen there is no output, and a send reports this by returning false.
    EXPECT_FALSE (ports.hasLaunchpadOutput());
    EXPECT_FALSE (ports.sendToLaunchpad (glow::progModeMessage (1)));

    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    EXPECT_EQ (recorder.changes, 1);
    // Choosing the current identifier again is no change, so the count stays at 1.
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    EXPECT_EQ (recorder.changes, 1);

    EXPECT_TRUE (ports.sendToLaunchpad (glow::progModeMessage (1)));
    // The mode is read straight after the send, without waiting: the emulator must have handled
    // the message by the time sendToLaunchpad returns.
    EXPECT_EQ (ports.getLaunchpad().getMode(), LaunchpadEmulator::Mode::programmer);

    // An empty identifier drops the choice, which is itself a change: the count goes from 1 to 2.
    ports.chooseLaunchpad ({});
    EXPECT_EQ (recorder.changes, 2);
    EXPECT_EQ (ports.getLaunchpadIdentifier(), juce::String());

    // An unknown identifier when nothing is chosen leaves nothing chosen, so no listener is
    // called.
    ports.chooseLaunchpad ("no such device");
    EXPECT_EQ (recorder.changes, 2);
    // The recorder is declared after the ports and so destroyed before them; it has to leave the
    // broadcaster first or a dangling pointer would stay registered.
    ports.getChangeBroadcaster().removeChangeListener (&recorder);
}

TEST (VirtualMidiPorts, DawInputDeliversOnItsOwnThreadOnlyWhileStarted)
{
    VirtualMidiPorts ports;
    Recorder recorder;

    auto input = ports.openInput (VirtualMidiPorts::dawInputId, recorder);
    ASSERT_NE (input, nullptr);
    EXPECT_TRUE (ports.isInputOpen (VirtualMidiPorts::dawInputId));

    // The pressure values 1 to 4 number the messages, so the checks below can tell which ones got
    // through.
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 1)); // not started: lost
    // Settles message 1 before the input starts, so that it can't be under way when start() is
    // called.
    ports.waitUntilDelivered();

    input->start();
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 2));
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 3));
    // Messages 2 and 3 must have arrived before stop(), or the result would depend on thread
    // timing.
    ports.waitUntilDelivered();
    input->stop();
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 4));
    ports.waitUntilDelivered();

    // An ASSERT, because the lines below index the vectors and must not run if fewer messages
    // came.
    ASSERT_EQ (recorder.messages.size(), 2u);
    EXPECT_EQ (recorder.messages[0].getChannelPressureValue(), 2);
    EXPECT_EQ (recorder.messages[1].getChannelPressureValue(), 3);
    EXPECT_NE (recorder.threads[0], std::this_thread::get_id());

    // Destroying the input is what closes the port; stop() alone only ends delivery.
    input.reset();
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::dawInputId));
}

TEST (VirtualMidiPorts, OpeningByIdentifier)
{
    VirtualMidiPorts ports;
    Recorder recorder;

    // Identifiers hold for one direction only: launchpadId names an output and dawInputId an
    // input, so each fails when opened the other way round.
    EXPECT_EQ (ports.openInput (VirtualMidiPorts::launchpadId, recorder), nullptr);
    EXPECT_EQ (ports.openOutput (VirtualMidiPorts::dawInputId), nullptr);
    EXPECT_NE (ports.openOutput (VirtualMidiPorts::launchpadId), nullptr);

    auto output = ports.openOutput (VirtualMidiPorts::dawOutputId);
    EXPECT_NE (output, nullptr);
    EXPECT_TRUE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
    output.reset();
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));

    // The identifier is valid and the device present, so the null result comes from this switch
    // alone.
    ports.setInputsCanOpen (false);
    EXPECT_EQ (ports.openInput (VirtualMidiPorts::dawInputId, recorder), nullptr);
}

TEST (VirtualMidiPorts, UnpluggedDevicesVanishAndOpenInputsStayDeaf)
{
    VirtualMidiPorts ports;
    Recorder recorder;
    auto input = ports.openInput (VirtualMidiPorts::dawInputId, recorder);
    input->start();
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    // Puts the emulator in programmer mode, so that the return to live mode after the replugging
    // can be seen.
    ASSERT_TRUE (ports.sendToLaunchpad (glow::progModeMessage (1)));

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    // Two of three inputs go, the DAW's and the Launchpad's own, but only one of three outputs, as
    // the DAW's output is a separate device.
    EXPECT_EQ (ports.getAvailableInputs().size(), 1);
    EXPECT_EQ (ports.getAvailableOutputs().size(), 2);
    EXPECT_EQ (ports.openInput (VirtualMidiPorts::dawInputId, recorder), nullptr);
    EXPECT_EQ (ports.openOutput (VirtualMidiPorts::launchpadId), nullptr);
    EXPECT_FALSE (ports.sendToLaunchpad (glow::progModeMessage (1)));
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 1));

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, true);
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    // Starting the old input again doesn't revive it; plugging the device back in doesn't mend
    // ports opened before.
    input->start();
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 2)); // the old port stays deaf
    ports.waitUntilDelivered();
    EXPECT_TRUE (recorder.messages.empty());

    // The Launchpad came back without power and with its old connection dead, until reopened.
    EXPECT_EQ (ports.getLaunchpad().getMode(), LaunchpadEmulator::Mode::live);
    EXPECT_FALSE (ports.sendToLaunchpad (glow::progModeMessage (1)));
    // Reopening the identifier already chosen makes a new connection, after which the same send
    // succeeds.
    ports.reopenLaunchpad (VirtualMidiPorts::launchpadId);
    EXPECT_EQ (ports.getLaunchpadIdentifier(), juce::String (VirtualMidiPorts::launchpadId));
    EXPECT_TRUE (ports.sendToLaunchpad (glow::progModeMessage (1)));

    input.reset();
    input = ports.openInput (VirtualMidiPorts::dawInputId, recorder);
    input->start();
    ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, 3));
    ports.waitUntilDelivered();
    // Of the pressures 1, 2 and 3 only the last arrives: 1 was sent while the device was away, 2
    // while just the deaf port was open.
    ASSERT_EQ (recorder.messages.size(), 1u);
    EXPECT_EQ (recorder.messages[0].getChannelPressureValue(), 3);
}

// The Launchpad's input has the output's name, comes and goes with the device, and delivers its
// presses on its own thread.
TEST (VirtualMidiPorts, TheLaunchpadsInputDeliversItsPresses)
{
    VirtualMidiPorts ports;
    Recorder recorder;
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    ASSERT_TRUE (ports.sendToLaunchpad (glow::progModeMessage (1)));
    auto input = ports.openInput (VirtualMidiPorts::launchpadInputId, recorder);
    ASSERT_NE (input, nullptr);
    input->start();

    // Pad 45 comes out as a note-on, and releasing 89 as controller 89 with value 0. Number 90 is
    // refused and must deliver nothing, so two messages are expected.
    EXPECT_TRUE (ports.pressOnLaunchpad (45, true));
    EXPECT_TRUE (ports.pressOnLaunchpad (89, false));
    EXPECT_FALSE (ports.pressOnLaunchpad (90, true));
    ports.waitUntilDelivered();

    {
        // The input is still started, hence the lock. The inner scope releases it before the later
        // waitUntilDelivered(), which could otherwise wait for a callback stuck on this mutex.
        const std::lock_guard<std::mutex> guard (recorder.lock);
        ASSERT_EQ (recorder.messages.size(), 2u);
        EXPECT_TRUE (recorder.messages[0].isNoteOn() && recorder.messages[0].getNoteNumber() == 45);
        EXPECT_TRUE (recorder.messages[1].isControllerOfType (89) && recorder.messages[1].getControllerValue() == 0);
        EXPECT_NE (recorder.threads[0], std::this_thread::get_id());
    }

    // Removing the output's identifier takes the Launchpad's input away too, leaving two.
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    EXPECT_EQ (ports.getAvailableInputs().size(), 2);
    EXPECT_EQ (ports.openInput (VirtualMidiPorts::launchpadInputId, recorder), nullptr);
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    // Passing through the empty choice makes the next call a change, though the identifier is the
    // same as before the unplugging.
    ports.chooseLaunchpad ({});
    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    // The replugged device starts in live mode, so programmer mode has to be set again before the
    // press.
    ports.sendToLaunchpad (glow::progModeMessage (1));
    ports.pressOnLaunchpad (45, true);
    ports.waitUntilDelivered();

    const std::lock_guard<std::mutex> guard (recorder.lock);
    // Still the two from before the unplugging: the press went to a working Launchpad, but this
    // input was never reopened.
    EXPECT_EQ (recorder.messages.size(), 2u) << "an input open when the device went away stays deaf";
}
