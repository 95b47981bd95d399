// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Scheduler.h"

#include "app/Log.h"
#include "app/QueuedXEvents.h"
#include "ui/AppEditor.h"

namespace glow
{
namespace
{
const juce::String& kArrow = LogText::arrow;
const juce::String& kDash = LogText::dash;
} // namespace

Scheduler::Scheduler (LaunchpadLink& launchpadToUse, DawPort& dawPortToUse, AppProcessor& processorToUse, DawPortName portName, EditorRefresh refresh)
    : launchpad (launchpadToUse),
      dawPort (dawPortToUse),
      processor (processorToUse),
      dawPortName (std::move (portName)),
      refreshEditor (std::move (refresh))
{
    dawDriver.setLayout (LayoutMode::Programmer);
    dawDriver.setThrottleEnabled (false);
}

Scheduler::~Scheduler()
{
    stopTimer();
}

void Scheduler::start()
{
    startTimerHz (tickHz);
}

void Scheduler::shutDown()
{
    shutDownDone = true;
    stopTimer();
}

void Scheduler::repaintLaunchpad()
{
    processor.forceFullRefresh();

    if (dawPort.isOpen())
        dawDriver.invalidateSentState();
}

//==============================================================================
void Scheduler::timerCallback()
{
    // A click or a close that waits in Xlib's queue is handled now rather than never (see
    // QueuedXEvents). A close shuts the scheduler down: the rest of the tick would light the pads
    // again after the shutdown reset.
    QueuedXEvents::dispatch();
    tick();
}

void Scheduler::tick()
{
    if (shutDownDone)
        return;

    refreshEditorWhenDue();
    dawPort.answerHandshake();

    if (launchpad.continueTakeover())
        return;

    const auto statisticsWindowEnded = keepStatistics();

    if (statisticsWindowEnded)
        trimLogWhenDue();

    if (tickListener)
        tickListener (statisticsWindowEnded);

    // A Launchpad that came back was just taken over: nothing else is sent until its body is.
    if (statisticsWindowEnded && launchpad.checkConnection())
    {
        repaintLaunchpad();
        return;
    }

    followMode (statisticsWindowEnded);

    if (isDawActive())
        tickDaw();
    else
        tickAudio();
}

void Scheduler::followMode (bool statisticsWindowEnded)
{
    // A port that vanished while open never delivers again, not even when a port of that name
    // comes back. Once a statistics window, an open DAW port that is no longer listed is closed,
    // so that the retry below reopens it when it returns.
    if (statisticsWindowEnded && isDawActive() && dawPort.isOpen() && ! dawPort.isListed())
        dawPort.close();

    const auto dawWanted = processor.getMode() == Mode::daw;
    const auto dawActive = isDawActive();

    if (dawWanted && ! dawActive)
        switchToDaw();
    else if (! dawWanted && dawActive)
        switchToAudio();
    else if (dawWanted && ! dawPort.isOpen())
        retryDawPort (statisticsWindowEnded);
}

void Scheduler::refreshEditorWhenDue()
{
    if (--ticksUntilEditorRefresh > 0)
        return;

    ticksUntilEditorRefresh = tickHz / AppEditor::refreshHz;

    if (refreshEditor)
        refreshEditor();
}

bool Scheduler::keepStatistics()
{
    if (++tickCounter < statisticsTicks)
        return false;

    tickCounter = 0;
    const auto inbound = dawPort.takeInboundCount();

    if (inbound > 0 || audioSentCount > 0 || dawSentCount > 0)
        logT ("RATE in=" + juce::String (inbound) + " audio=" + juce::String (audioSentCount) + " mcu=" + juce::String (dawSentCount) + " mcu_queue=" + juce::String (dawQueue.size()) + " audio_queue=" + juce::String (audioQueue.size()));

    audioSentCount = 0;
    dawSentCount = 0;
    return true;
}

// Once every trimWindows statistics windows (about a minute) the log is cut to its last
// trimmedLogBytes, so that a session of days keeps it small.
void Scheduler::trimLogWhenDue()
{
    if (++windowsSinceTrim < trimWindows)
        return;

    windowsSinceTrim = 0;
    trimLogFile (trimmedLogBytes);
}

//==============================================================================
// The processor meters only in audio mode: while the scheduler waits for a DAW port in DAW mode,
// the processor does not fill a queue that nobody serves.
void Scheduler::switchToDaw()
{
    logT ("MODE SWITCH " + kArrow + " DAW");
    processor.setDawMode (true);

    dawDriver.clearAll();
    dawDriver.invalidateSentState();

    const auto name = dawPortName();

    if (name.isNotEmpty())
        openDawPort (name);
}

void Scheduler::switchToAudio()
{
    logT ("MODE SWITCH " + kArrow + " Audio");
    dawDriver.clearAll();

    if (launchpad.canSend())
    {
        juce::MidiBuffer blanking;
        dawDriver.generateMidiOutput (blanking, 0);

        launchpad.sendAll (blanking, "ERROR: MIDI send failed during mode switch");
    }

    dawPort.close();

    processor.setDawMode (false);
    processor.clearDawGrid();
    processor.forceFullRefresh();
}

// A port that is not there is looked for again once a statistics window (about once a second),
// not on every tick; a port the user has just chosen is opened at once.
void Scheduler::retryDawPort (bool statisticsWindowEnded)
{
    const auto name = dawPortName();

    if (name.isNotEmpty() && (statisticsWindowEnded || name != triedDawPortName))
        openDawPort (name);
}

void Scheduler::openDawPort (const juce::String& name)
{
    dawPort.close();
    triedDawPortName = name;

    if (name.isEmpty() || ! dawPort.open (name))
        return;

    dawDriver.invalidateSentState();
    dawDriver.clearAll();
    logT ("NOTE: Launchpad MIDI input not yet opened " + kDash + " bank switching requires opening the Launchpad as both input and output.");
}

//==============================================================================
void Scheduler::tickAudio()
{
    if (! launchpad.canSend())
        return;

    processor.drainMidiQueue (drainBuffer);
    audioQueue.append (drainBuffer);
    drainBuffer.clear();

    audioSentCount += sendFromFront (audioQueue);
}

void Scheduler::tickDaw()
{
    const auto orientation = processor.getOrientation();
    dawPort.render (dawDriver, (Orientation) orientation);
    processor.setDawGrid (dawPort.getReceiver().buildPreviewGrid());

    juce::MidiBuffer output;
    dawDriver.generateMidiOutput (output, 0);
    dawQueue.append (output);

    if (! launchpad.canSend())
    {
        dawQueue.clear();
        return;
    }

    dawSentCount += sendFromFront (dawQueue);
}

int Scheduler::sendFromFront (OutputQueue& queue)
{
    return queue.sendFromFront (sendBudget, [this] (const MidiMsg& message)
                                { return launchpad.send (message); });
}

} // namespace glow
