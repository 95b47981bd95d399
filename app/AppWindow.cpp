// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppWindow.h"

#include "app/JuceMidiPorts.h"
#include "app/Log.h"
#include "app/MidiRing.h"
#include "app/SettingsPanel.h"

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
const char* const kSettingsName = "Glowstack Launchpad Mini MK3";
const char* const kMcuPortKey = "mcuPortName";
const juce::Colour kWindowBackground (0xFF0A0A0F);

// The log's transition arrow and explanation dash. JUCE reads a plain char literal as Latin-1,
// so they are made from their UTF-8 bytes.
const juce::String kArrow = juce::String::fromUTF8 ("\xe2\x86\x92");
const juce::String kDash = juce::String::fromUTF8 ("\xe2\x80\x94");
constexpr int kNoEditorWidth = 440;
constexpr int kNoEditorHeight = 240;

juce::PropertiesFile::Options settingsOptions (const char* suffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = kSettingsName;
    options.filenameSuffix = suffix;
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

juce::MidiMessage toMidiMessage (const AppWindow::MidiMsg& message)
{
    return juce::MidiMessage (message.data, message.size, 0.0);
}
} // namespace

//==============================================================================
class AppWindow::ContentComponent : public juce::Component
{
public:
    explicit ContentComponent (AppWindow& ownerWindow)
        : owner (ownerWindow)
    {
        if (auto* processor = owner.pluginHolder->processor.get())
            editor.reset (processor->createEditorIfNeeded());

        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }
        else
        {
            setSize (kNoEditorWidth, kNoEditorHeight);
        }
    }

    ~ContentComponent() override
    {
        if (editor != nullptr)
            if (auto* processor = owner.pluginHolder->processor.get())
                processor->editorBeingDeleted (editor.get());

        editor.reset();
    }

    void resized() override
    {
        if (editor != nullptr)
            editor->setBounds (getLocalBounds());
    }

private:
    AppWindow& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================
AppWindow::AppWindow (MidiPorts* portsToUse)
    : DocumentWindow ("Glowstack: Launchpad Mini MK3", kWindowBackground, DocumentWindow::minimiseButton | DocumentWindow::closeButton, false)
{
    auto settings = std::make_unique<juce::PropertiesFile> (settingsOptions (".settings"));
    pluginHolder = std::make_unique<juce::StandalonePluginHolder> (settings.release(), true, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);

    if (portsToUse == nullptr)
        ownedPorts = std::make_unique<JuceMidiPorts> (pluginHolder->deviceManager);

    ports = portsToUse != nullptr ? portsToUse : ownedPorts.get();

    if (auto* processor = getProcessor())
    {
        processor->setDeviceManager (&pluginHolder->deviceManager);
        processor->setMidiPorts (ports);
        processor->setShowSettingsCallback ([this]
                                            { showSettings(); });
    }

    // The holder mutes the input by default; the meter always needs the live input.
    pluginHolder->getMuteInputValue().setValue (false);

    ports->getChangeBroadcaster().addChangeListener (this);

    dawDriver.setLayout (glow::LayoutMode::Programmer);
    dawDriver.setThrottleEnabled (false);

    mcuSettings = std::make_unique<juce::PropertiesFile> (settingsOptions (".mcu"));

    // A damaged file reads as empty; writing it back at exit leaves a readable one in its place.
    if (! mcuSettings->isValidFile())
        mcuSettings->setNeedsToBeSaved (true);

    if (auto* processor = getProcessor())
        processor->setMcuSettings (mcuSettings.get());

    // The native title bar first: a window sized to its content with JUCE's own title bar keeps
    // that taller size when it switches to the native one, and stretches the editor.
    // The window goes on the desktop only once it is set up, as one native window. On a window that
    // is already there, a change of title bar makes JUCE replace the native window, and JUCE 8
    // brings it to the front, which shows it, at each change of title bar or resizability: a first
    // window would flash and be replaced by a second.
    setUsingNativeTitleBar (true);
    setContentOwned (new ContentComponent (*this), true);
    setResizable (false, false);
    setAlwaysOnTop (false);
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
    setVisible (true);

    if (ports->hasLaunchpadOutput())
    {
        lastLaunchpadId = ports->getLaunchpadIdentifier();
        logT ("Startup: remembered Launchpad found " + kArrow + " takeover (id: " + lastLaunchpadId + ")");
        sendLaunchpadTakeover();

        if (auto* processor = getProcessor())
            processor->forceFullRefresh();
    }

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

juce::AudioDeviceManager& AppWindow::getDeviceManager() const
{
    return pluginHolder->deviceManager;
}

juce::String AppWindow::getMidiDeviceId() const
{
    return ports->getLaunchpadIdentifier();
}

//==============================================================================
void AppWindow::sendLaunchpadTakeover()
{
    if (! ports->hasLaunchpadOutput())
        return;

    glow::LaunchpadDriver takeover;
    takeover.setLayout (glow::LayoutMode::Programmer);
    juce::MidiBuffer sequence;
    takeover.generateFullTakeover (sequence, 0);

    pendingTakeoverBody.clear();
    auto first = true;

    for (const auto metadata : sequence)
    {
        if (first)
        {
            first = false;

            if (! ports->sendToLaunchpad (metadata.getMessage()))
            {
                logT ("WARNING: reset send failed during takeover");
                return;
            }

            continue;
        }

        juce::MidiBuffer one;
        one.addEvent (metadata.data, metadata.numBytes, 0);
        appendMessages (one, pendingTakeoverBody);
    }

    takeoverCountdown = takeoverTicks;
    logT ("Launchpad takeover: reset sent, body deferred (" + juce::String ((int) pendingTakeoverBody.size()) + " msgs)");
}

void AppWindow::prepareForShutdown()
{
    if (shutdownDone)
        return;

    shutdownDone = true;
    stopTimer();
    closeMcuPort();

    if (canSendToLaunchpad())
    {
        glow::LaunchpadDriver reset;
        juce::MidiBuffer sequence;
        reset.generateReset (sequence, 0);

        sendAll (sequence, "WARNING: MIDI send failed during shutdown reset");

        logT ("Shutdown: Launchpad blanked and returned to Live mode");
    }

    pluginHolder->deviceManager.closeAudioDevice();
}

void AppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void AppWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A reconnection reopens the same device; it does its own takeover and logging.
    if (reopeningLaunchpad)
        return;

    const auto id = ports->getLaunchpadIdentifier();
    const auto changed = id != lastLaunchpadId;
    lastLaunchpadId = id;

    if (! changed)
        return;

    launchpadGone = false;
    rememberedLaunchpad = {};

    if (ports->hasLaunchpadOutput())
    {
        logT ("Device change " + kArrow + " takeover triggered (id: " + id + ")");
        sendLaunchpadTakeover();

        if (auto* processor = getProcessor())
            processor->forceFullRefresh();

        if (mcuInput != nullptr)
            dawDriver.invalidateSentState();
    }

    logT ("MIDI output changed: " + (id.isEmpty() ? juce::String ("disconnected") : id));
}

void AppWindow::showSettings()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.content.setOwned (new SettingsPanel (pluginHolder->deviceManager));
    options.dialogBackgroundColour = juce::Colour (0xFFF5F3EE);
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

    if (name.isEmpty())
        return;

    const auto launchpadId = ports->getLaunchpadIdentifier();

    for (const auto& output : ports->getAvailableOutputs())
    {
        if (output.identifier == launchpadId && output.name == name)
        {
            logT ("BLOCKED: refusing to open \"" + name + "\" as MCU port " + kDash + " it is already the Launchpad output device.");
            return;
        }
    }

    for (const auto& input : ports->getAvailableInputs())
    {
        if (input.name != name)
            continue;

        mcuInput = ports->openInput (input.identifier, *this);

        if (mcuInput != nullptr)
        {
            mcuInput->start();
            probeRemaining.store (probeCount, std::memory_order_relaxed);
            logT ("MCU input opened: " + name);
        }

        break;
    }

    for (const auto& output : ports->getAvailableOutputs())
    {
        if (output.name != name)
            continue;

        mcuOutput = ports->openOutput (output.identifier);

        if (mcuOutput != nullptr)
            logT ("MCU output opened: " + name);

        break;
    }

    if (mcuInput == nullptr)
        return;

    currentMcuPortName = name;

    if (auto* processor = getProcessor())
        processor->setMcuMode (true);

    dawDriver.invalidateSentState();
    dawDriver.clearAll();
    logT ("NOTE: Launchpad MIDI input not yet opened " + kDash + " bank switching requires opening the Launchpad as both input and output.");
}

void AppWindow::closeMcuPort()
{
    if (mcuInput != nullptr)
    {
        mcuInput->stop();
        mcuInput.reset();
    }

    mcuOutput.reset();
    logT ("MCU port closed: " + (currentMcuPortName.isEmpty() ? juce::String ("(none)") : currentMcuPortName));
    currentMcuPortName.clear();

    if (auto* processor = getProcessor())
        processor->setMcuMode (false);
}

void AppWindow::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    midiRingPush (message);
    inboundCount.fetch_add (1, std::memory_order_relaxed);

    if (probeRemaining.load (std::memory_order_relaxed) > 0)
    {
        const auto remaining = probeRemaining.fetch_sub (1, std::memory_order_relaxed);

        if (remaining > 0)
            logT ("PROBE[" + juce::String (probeCount + 1 - remaining) + "/" + juce::String (probeCount) + "] " + juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1));
    }

    if (isForReceiver (message))
        mcuReceiver.processIncomingMidi (message);
    else
        mcuHandshake.noteRequest (message);
}

// A host that asks for the surface waits for these answers before it sends any meter. They go out
// only while the DAW port's output is open; requests that find it closed are dropped.
void AppWindow::answerDawHandshake()
{
    mcuHandshake.takePendingAnswers ([this] (glow::McuHandshake::Pending pending)
                                     { answerDawRequest (pending); });
}

void AppWindow::answerDawRequest (glow::McuHandshake::Pending pending)
{
    if (mcuOutput == nullptr)
        return;

    const auto request = glow::McuHandshake::describeRequest (pending.request);

    if (mcuOutput->send (glow::McuHandshake::answerFor (pending)))
        logT ("MCU handshake: " + request + " answered");
    else
        logT ("ERROR: MCU handshake: the answer to the " + request + " could not be sent " + kDash + " the DAW port stays open");
}

bool AppWindow::isForReceiver (const juce::MidiMessage& message) noexcept
{
    const auto isArmNote = (message.isNoteOn() || message.isNoteOff()) && message.getNoteNumber() >= 0 && message.getNoteNumber() <= 7;
    return message.isChannelPressure() || isArmNote;
}

//==============================================================================
void AppWindow::timerCallback()
{
    answerDawHandshake();

    if (takeoverCountdown > 0)
    {
        if (--takeoverCountdown == 0 && ! pendingTakeoverBody.empty())
        {
            if (canSendToLaunchpad())
            {
                for (const auto& message : pendingTakeoverBody)
                {
                    if (! sendNow (message))
                    {
                        logT ("WARNING: MIDI send failed in deferred takeover body");
                        break;
                    }
                }
            }

            logT ("Launchpad takeover: body sent (" + juce::String ((int) pendingTakeoverBody.size()) + " msgs)");
            pendingTakeoverBody.clear();
        }

        return;
    }

    const auto statisticsWindowEnded = keepStatistics();

    // A Launchpad that came back was just taken over: nothing else is sent until its body is.
    if (statisticsWindowEnded && checkLaunchpadConnection())
        return;

    if (auto* processor = getProcessor())
    {
        // A port that vanished while open never delivers again, not even when a port of that name
        // comes back. Once a statistics window, an open DAW port that is no longer listed is
        // closed, so that the retry below reopens it when it returns.
        if (statisticsWindowEnded && mcuActive && mcuInput != nullptr && ! isMcuPortListed())
            closeMcuPort();

        const auto dawWanted = processor->getRawParameterAsInt ("mode") == 1;

        if (dawWanted && ! mcuActive)
        {
            switchToDaw();
        }
        else if (! dawWanted && mcuActive)
        {
            switchToAudio();
        }
        else if (dawWanted && mcuActive && mcuInput == nullptr)
        {
            const auto name = readMcuPortName();

            if (name.isNotEmpty())
                openMcuPort (name);
        }
    }

    if (mcuActive)
        timerCallbackMCU();
    else
        timerCallbackAudio();
}

bool AppWindow::keepStatistics()
{
    if (++tickCounter < statisticsTicks)
        return false;

    tickCounter = 0;
    const auto inbound = inboundCount.exchange (0, std::memory_order_relaxed);

    if (inbound > 0 || audioSentCount > 0 || mcuSentCount > 0)
        logT ("RATE in=" + juce::String (inbound) + " audio=" + juce::String (audioSentCount) + " mcu=" + juce::String (mcuSentCount) + " mcu_queue=" + juce::String ((int) mcuQueue.size()) + " audio_queue=" + juce::String ((int) audioQueue.size()));

    audioSentCount = 0;
    mcuSentCount = 0;

    if (++secondsSinceTrim >= trimWindows)
    {
        secondsSinceTrim = 0;
        trimLogFile (trimmedLogBytes);
    }

    return true;
}

bool AppWindow::isMcuPortListed() const
{
    for (const auto& input : ports->getAvailableInputs())
        if (input.name == currentMcuPortName)
            return true;

    return false;
}

bool AppWindow::canSendToLaunchpad() const
{
    return ports->hasLaunchpadOutput() && ! launchpadGone;
}

// Once a statistics window: notices the chosen Launchpad leaving the device list (unplugged, or
// the computer slept) and takes it over again when it is back. True when it was reconnected.
bool AppWindow::checkLaunchpadConnection()
{
    if (takeoverCountdown > 0 || (! launchpadGone && lastLaunchpadId.isEmpty()))
        return false;

    const auto outputs = ports->getAvailableOutputs();
    const auto find = [&outputs] (auto matches) -> const MidiPortInfo*
    {
        for (const auto& output : outputs)
            if (matches (output))
                return &output;

        return nullptr;
    };

    if (! launchpadGone)
    {
        if (const auto* listed = find ([this] (const MidiPortInfo& output)
                                       { return output.identifier == lastLaunchpadId; }))
        {
            rememberedLaunchpad = *listed;
            return false;
        }

        if (rememberedLaunchpad.identifier != lastLaunchpadId)
            rememberedLaunchpad = { lastLaunchpadId, lastLaunchpadId };

        launchpadGone = true;
        logT ("Launchpad disconnected: " + rememberedLaunchpad.name);
        return false;
    }

    // After a replug the platform may list the device under a new identifier, but not a new name.
    const auto* back = find ([this] (const MidiPortInfo& output)
                             { return output.identifier == rememberedLaunchpad.identifier; });

    if (back == nullptr)
        back = find ([this] (const MidiPortInfo& output)
                     { return output.name == rememberedLaunchpad.name; });

    if (back == nullptr)
        return false;

    reconnectLaunchpad (*back);
    return ! launchpadGone;
}

void AppWindow::reconnectLaunchpad (const MidiPortInfo& device)
{
    {
        const juce::ScopedValueSetter<bool> quiet (reopeningLaunchpad, true);
        ports->reopenLaunchpad (device.identifier);
    }

    // A device that is listed but cannot be opened yet is tried again in the next window.
    if (! ports->hasLaunchpadOutput())
        return;

    launchpadGone = false;
    lastLaunchpadId = ports->getLaunchpadIdentifier();
    rememberedLaunchpad = device;
    logT ("Launchpad reconnected: " + device.name);
    sendLaunchpadTakeover();

    if (auto* processor = getProcessor())
        processor->forceFullRefresh();

    if (mcuInput != nullptr)
        dawDriver.invalidateSentState();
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

void AppWindow::switchToAudio()
{
    logT ("MODE SWITCH " + kArrow + " Audio");
    mcuActive = false;
    dawDriver.clearAll();

    if (canSendToLaunchpad())
    {
        juce::MidiBuffer blanking;
        dawDriver.generateMidiOutput (blanking, 0);

        sendAll (blanking, "ERROR: MIDI send failed during mode switch");
    }

    closeMcuPort();

    if (auto* processor = getProcessor())
    {
        processor->clearDawGrid();
        processor->forceFullRefresh();
    }
}

void AppWindow::timerCallbackAudio()
{
    if (! canSendToLaunchpad())
        return;

    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    processor->drainMidiQueue (drainBuffer);
    audioQueue.insert (audioQueue.end(), drainBuffer.begin(), drainBuffer.end());
    drainBuffer.clear();

    audioSentCount += sendFromFront (audioQueue, "audio");
}

void AppWindow::timerCallbackMCU()
{
    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    const auto orientation = processor->getRawParameterAsInt ("orientation");
    mcuReceiver.updateGrid (dawDriver, (glow::Orientation) orientation);
    processor->setDawGrid (mcuReceiver.buildPreviewGrid());

    juce::MidiBuffer output;
    dawDriver.generateMidiOutput (output, 0);
    appendMessages (output, mcuQueue);

    if (! canSendToLaunchpad())
    {
        mcuQueue.clear();
        return;
    }

    mcuSentCount += sendFromFront (mcuQueue, "MCU");
}

// Sends up to the budget from the front of the queue, removes what was sent and returns how many.
// A failed send ends the burst: the whole queue is dropped, with its depth in the log, and the
// tick counts nothing.
int AppWindow::sendFromFront (std::vector<MidiMsg>& queue, const char* modeName)
{
    const auto count = std::min ((int) queue.size(), sendBudget);

    for (int i = 0; i < count; ++i)
    {
        if (! sendNow (queue[(size_t) i]))
        {
            logT ("ERROR: MIDI send failed in " + juce::String (modeName) + " mode " + kDash + " device may have disconnected (queue depth: " + juce::String ((int) queue.size()) + ")");
            queue.clear();
            return 0;
        }
    }

    queue.erase (queue.begin(), queue.begin() + count);
    return count;
}

// Sends the messages in order, outside the queues and their budget; the first failed send is
// logged with the given line and ends the burst.
void AppWindow::sendAll (const juce::MidiBuffer& messages, const juce::String& failureLine)
{
    for (const auto metadata : messages)
    {
        if (! ports->sendToLaunchpad (metadata.getMessage()))
        {
            logT (failureLine);
            return;
        }
    }
}

bool AppWindow::sendNow (const MidiMsg& message)
{
    return ports->sendToLaunchpad (toMidiMessage (message));
}

juce::String AppWindow::readMcuPortName() const
{
    return mcuSettings->getValue (kMcuPortKey, {});
}

void AppWindow::appendMessages (const juce::MidiBuffer& buffer, std::vector<MidiMsg>& queue)
{
    for (const auto metadata : buffer)
        queue.push_back (MidiMsg::fromBytes (metadata.data, metadata.numBytes));
}
