// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DawPort.h"
#include "app/LaunchpadLink.h"
#include "app/OutputQueue.h"
#include "device/LedFrame.h"
#include "processor/AppProcessor.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace glow
{

// The output scheduler: one tick every 8 ms, the only place LED messages leave for the Launchpad.
// Each tick it finishes a pending takeover, follows the "mode" parameter (a switch logs, blanks the
// pads of the mode it leaves and opens or closes the DAW port), and sends up to 20 messages from
// the front of the current mode's queue: the audio meter's, filled from the processor's queue, or
// the DAW meter's, filled from the DAW frame buffer that the DAW port paints. Once a second (a
// statistics window) it writes the traffic line, checks that the Launchpad and the DAW port are
// still there and retries a missing DAW port; once a minute it trims the log. Every second tick
// refreshes the editor, so that one timer wakes the app instead of two.
//
// The mode the user chose is the processor's "mode" parameter; the scheduler follows it at its
// next tick. The mode it has applied is the processor's DAW flag (whether the processor meters),
// which only the scheduler sets: it keeps no copy of its own.
//
// Message thread only. The link, the DAW port and the processor outlive the scheduler.
class Scheduler : public juce::Timer
{
public:
    // The DAW port's name as the editor saved it; empty when none is chosen.
    using DawPortName = std::function<juce::String()>;
    using EditorRefresh = std::function<void()>;

    static constexpr int tickHz = 120;
    static constexpr int statisticsTicks = 120;
    static constexpr int trimWindows = 60;
    static constexpr juce::int64 trimmedLogBytes = 524288;
    static constexpr int sendBudget = 20;

    Scheduler (LaunchpadLink& launchpad, DawPort& dawPort, AppProcessor& processor, DawPortName dawPortName, EditorRefresh refreshEditor);
    ~Scheduler() override;

    // Starts the 120 Hz timer.
    void start();

    // Stops the timer for good: a tick after this does nothing.
    void shutDown();

    // What the timer does: first the X events that wait in Xlib's queue (see QueuedXEvents), then
    // the tick.
    void timerCallback() override;
    void tick();

    // What else runs in step with the ticks (the window's audio device watch and settings files):
    // called on each tick after the takeover has finished, with true on the tick that ends a
    // statistics window, before anything is sent.
    using TickListener = std::function<void (bool statisticsWindowEnded)>;
    void setTickListener (TickListener listener) { tickListener = std::move (listener); }

    // Every pad is sent again in full by the next messages, after a takeover: the device shows
    // nothing of what it was sent before.
    void repaintLaunchpad();

    // Opens the DAW port of that name (closing the one open first) and starts a blank DAW picture.
    void openDawPort (const juce::String& name);

    // The mode the scheduler has applied: the processor's, which only the scheduler sets.
    bool isDawActive() const noexcept { return processor.isDawMode(); }
    const std::vector<MidiMsg>& getAudioQueue() const noexcept { return audioQueue.getMessages(); }

private:
    void followMode (bool statisticsWindowEnded);
    void switchToDaw();
    void switchToAudio();
    void retryDawPort (bool statisticsWindowEnded);

    // True on the tick that ends a statistics window.
    bool keepStatistics();
    void trimLogWhenDue();
    void refreshEditorWhenDue();

    void tickAudio();
    void tickDaw();
    int sendFromFront (OutputQueue& queue);

    LaunchpadLink& launchpad;
    DawPort& dawPort;
    AppProcessor& processor;
    DawPortName dawPortName;
    EditorRefresh refreshEditor;
    TickListener tickListener;

    OutputQueue audioQueue { "audio" };
    OutputQueue dawQueue { "MCU" };
    std::vector<MidiMsg> drainBuffer;
    LedFrame dawDriver;

    bool shutDownDone = false;
    juce::String triedDawPortName; // the DAW port name of the last opening, whether it opened or not

    int tickCounter = 0;
    int ticksUntilEditorRefresh = 0;
    int audioSentCount = 0;
    int dawSentCount = 0;
    int windowsSinceTrim = 0;

    JUCE_DECLARE_NON_COPYABLE (Scheduler)
};

} // namespace glow
