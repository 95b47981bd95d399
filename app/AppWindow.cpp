// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppWindow.h"

#include "app/ContentComponent.h"
#include "app/Log.h"
#include "app/MidiRing.h"
#include "app/QueuedXEvents.h"
#include "app/SettingsFiles.h"
#include "app/SettingsPanel.h"
#include "device/JuceMidiPorts.h"
#include "ui/AppEditor.h"
#include "ui/Theme.h"

// The standalone holder's header expects these modules to be included first. It declares the
// plug-in factory itself, from wherever the JUCE version at hand keeps it.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <algorithm>
#include <cmath>

namespace
{
const juce::String& kArrow = LogText::arrow;
const juce::String& kDash = LogText::dash;
} // namespace

//==============================================================================
AppWindow::AppWindow (MidiPorts* portsToUse)
    : DocumentWindow ("Glowstack: Launchpad Mini MK3", glow::theme::c (glow::theme::windowBackground), DocumentWindow::minimiseButton | DocumentWindow::closeButton, false)
{
    pluginHolder = std::make_unique<juce::StandalonePluginHolder> (settingsFiles.takeAudioSettings().release(), true, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);

    if (portsToUse == nullptr)
        ownedPorts = std::make_unique<JuceMidiPorts> (pluginHolder->deviceManager);

    ports = portsToUse != nullptr ? portsToUse : ownedPorts.get();
    dawPort = std::make_unique<DawPort> (*ports, *this);
    launchpad = std::make_unique<LaunchpadLink> (*ports);

    if (auto* processor = getProcessor())
    {
        processor->setDeviceManager (&pluginHolder->deviceManager);
        processor->setMidiPorts (ports);
        processor->setLogFile (standaloneLogFile());
        processor->setShowSettingsCallback ([this]
                                            { showSettings(); });
    }

    // The holder mutes the input by default; the meter always needs the live input.
    pluginHolder->getMuteInputValue().setValue (false);

    ports->getChangeBroadcaster().addChangeListener (this);

    dawDriver.setLayout (glow::LayoutMode::Programmer);
    dawDriver.setThrottleEnabled (false);

    if (auto* processor = getProcessor())
        processor->setMcuSettings (&settingsFiles.getMcuSettings());

    // The native title bar first: a window sized to its content with JUCE's own title bar keeps
    // that taller size when it switches to the native one, and stretches the editor.
    // The window goes on the desktop only once it is set up, as one native window. On a window that
    // is already there, a change of title bar makes JUCE replace the native window, and JUCE 8
    // brings it to the front, which shows it, at each change of title bar or resizability: a first
    // window would flash and be replaced by a second.
    setUsingNativeTitleBar (true);
    setContentOwned (new ContentComponent (pluginHolder->processor.get()), true);
    setResizable (false, false);
    setAlwaysOnTop (false);
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
    setVisible (true);

    if (launchpad->takeOverRemembered())
        repaintLaunchpad();

    startTimerHz (timerHz);
}

AppWindow::~AppWindow()
{
    prepareForShutdown();
    ports->getChangeBroadcaster().removeChangeListener (this);

    // The editor holds attachments into the processor: it goes while the processor still exists.
    clearContentComponent();

    if (auto* processor = getProcessor())
    {
        processor->setMidiPorts (nullptr);
        processor->setMcuSettings (nullptr);
        processor->setShowSettingsCallback (nullptr);
    }
}

glow::AppProcessor* AppWindow::getProcessor() const
{
    return dynamic_cast<glow::AppProcessor*> (pluginHolder->processor.get());
}

juce::String AppWindow::getMidiDeviceId() const
{
    return ports->getLaunchpadIdentifier();
}

//==============================================================================
void AppWindow::prepareForShutdown()
{
    if (shutdownDone)
        return;

    shutdownDone = true;
    stopTimer();
    closeMcuPort();
    launchpad->sendShutdownReset();

    pluginHolder->deviceManager.closeAudioDevice();
}

void AppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void AppWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (launchpad->followChoice())
        repaintLaunchpad();
}

// Everything is sent again in full after a takeover: the device shows nothing of what it was sent
// before.
void AppWindow::repaintLaunchpad()
{
    if (auto* processor = getProcessor())
        processor->forceFullRefresh();

    if (dawPort->isOpen())
        dawDriver.invalidateSentState();
}

void AppWindow::showSettings()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.content.setOwned (new SettingsPanel (pluginHolder->deviceManager));
    options.dialogBackgroundColour = glow::theme::c (glow::theme::paper);
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    options.componentToCentreAround = nullptr;
    options.launchAsync();
}

//==============================================================================
void AppWindow::openMcuPort (const juce::String& name)
{
    closeMcuPort();
    triedMcuPortName = name;

    if (name.isEmpty() || ! dawPort->open (name))
        return;

    dawDriver.invalidateSentState();
    dawDriver.clearAll();
    logT ("NOTE: Launchpad MIDI input not yet opened " + kDash + " bank switching requires opening the Launchpad as both input and output.");
}

// The processor's DAW mode follows the window's mode, not the port: while the window waits for a
// port in DAW mode, the processor does not meter into a queue that nobody serves.
void AppWindow::closeMcuPort()
{
    dawPort->close();
}

void AppWindow::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    dawPort->handleIncoming (message);
}

//==============================================================================
void AppWindow::timerCallback()
{
    // A click or a close that waits in Xlib's queue is handled now rather than never (see
    // QueuedXEvents). A close ends the scheduler's work: the rest of the tick would light the pads
    // again after the shutdown reset.
    QueuedXEvents::dispatch();

    if (shutdownDone)
        return;

    refreshEditorWhenDue();
    dawPort->answerHandshake();

    if (launchpad->continueTakeover())
        return;

    const auto statisticsWindowEnded = keepStatistics();

    if (statisticsWindowEnded)
        trimLogWhenDue();

    // A Launchpad that came back was just taken over: nothing else is sent until its body is.
    if (statisticsWindowEnded && launchpad->checkConnection())
    {
        repaintLaunchpad();
        return;
    }

    if (auto* processor = getProcessor())
    {
        // A port that vanished while open never delivers again, not even when a port of that name
        // comes back. Once a statistics window, an open DAW port that is no longer listed is
        // closed, so that the retry below reopens it when it returns.
        if (statisticsWindowEnded && mcuActive && dawPort->isOpen() && ! dawPort->isListed())
            closeMcuPort();

        const auto dawWanted = processor->getMode() == glow::Mode::daw;

        if (dawWanted && ! mcuActive)
        {
            switchToDaw();
        }
        else if (! dawWanted && mcuActive)
        {
            switchToAudio();
        }
        else if (dawWanted && mcuActive && ! dawPort->isOpen())
        {
            retryMcuPort (statisticsWindowEnded);
        }
    }

    if (mcuActive)
        timerCallbackMCU();
    else
        timerCallbackAudio();
}

void AppWindow::refreshEditorWhenDue()
{
    if (--ticksUntilEditorRefresh > 0)
        return;

    ticksUntilEditorRefresh = timerHz / glow::AppEditor::refreshHz;

    if (auto* content = dynamic_cast<ContentComponent*> (getContentComponent()))
        content->refreshEditor();
}

bool AppWindow::keepStatistics()
{
    if (++tickCounter < statisticsTicks)
        return false;

    tickCounter = 0;
    const auto inbound = dawPort->takeInboundCount();

    if (inbound > 0 || audioSentCount > 0 || mcuSentCount > 0)
        logT ("RATE in=" + juce::String (inbound) + " audio=" + juce::String (audioSentCount) + " mcu=" + juce::String (mcuSentCount) + " mcu_queue=" + juce::String (mcuQueue.size()) + " audio_queue=" + juce::String (audioQueue.size()));

    audioSentCount = 0;
    mcuSentCount = 0;
    return true;
}

// Once every trimWindows statistics windows (about a minute) the log is cut to its last
// trimmedLogBytes, so that a session of days keeps it small.
void AppWindow::trimLogWhenDue()
{
    if (++secondsSinceTrim < trimWindows)
        return;

    secondsSinceTrim = 0;
    trimLogFile (trimmedLogBytes);
}

void AppWindow::switchToDaw()
{
    logT ("MODE SWITCH " + kArrow + " DAW");
    mcuActive = true;

    if (auto* processor = getProcessor())
        processor->setMcuMode (true);

    dawDriver.clearAll();
    dawDriver.invalidateSentState();

    const auto name = readMcuPortName();

    if (name.isNotEmpty())
        openMcuPort (name);
}

// A port that is not there is looked for again once a statistics window (about once a second),
// not on every tick; a port the user has just chosen is opened at once.
void AppWindow::retryMcuPort (bool statisticsWindowEnded)
{
    const auto name = readMcuPortName();

    if (name.isNotEmpty() && (statisticsWindowEnded || name != triedMcuPortName))
        openMcuPort (name);
}

void AppWindow::switchToAudio()
{
    logT ("MODE SWITCH " + kArrow + " Audio");
    mcuActive = false;
    dawDriver.clearAll();

    if (launchpad->canSend())
    {
        juce::MidiBuffer blanking;
        dawDriver.generateMidiOutput (blanking, 0);

        launchpad->sendAll (blanking, "ERROR: MIDI send failed during mode switch");
    }

    closeMcuPort();

    if (auto* processor = getProcessor())
    {
        processor->setMcuMode (false);
        processor->clearDawGrid();
        processor->forceFullRefresh();
    }
}

void AppWindow::timerCallbackAudio()
{
    if (! launchpad->canSend())
        return;

    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    processor->drainMidiQueue (drainBuffer);
    audioQueue.append (drainBuffer);
    drainBuffer.clear();

    audioSentCount += sendFromFront (audioQueue);
}

void AppWindow::timerCallbackMCU()
{
    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    const auto orientation = processor->getRawParameterAsInt (glow::ids::orientation);
    dawPort->render (dawDriver, (glow::Orientation) orientation);
    processor->setDawGrid (dawPort->getReceiver().buildPreviewGrid());

    juce::MidiBuffer output;
    dawDriver.generateMidiOutput (output, 0);
    mcuQueue.append (output);

    if (! launchpad->canSend())
    {
        mcuQueue.clear();
        return;
    }

    mcuSentCount += sendFromFront (mcuQueue);
}

int AppWindow::sendFromFront (OutputQueue& queue)
{
    return queue.sendFromFront (sendBudget, [this] (const MidiMsg& message)
                                { return launchpad->send (message); });
}

juce::String AppWindow::readMcuPortName() const
{
    return settingsFiles.getMcuSettings().getValue (glow::settingsKeys::mcuPortName, {});
}
