// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "daw/DawPort.h"
#include "daw/DawSurface.h"
#include "device/IdleRate.h"
#include "device/TickRate.h"
#include "launchpad/LaunchpadLink.h"
#include "processor/AppProcessor.h"
#include "scheduler/Housekeeping.h"
#include "scheduler/MeterReset.h"
#include "scheduler/ModeSwitch.h"
#include "scheduler/OutputPump.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace glow
{

// The output tick: it runs, in order, the parts that have work this tick. The DAW's handshake is
// answered first, whatever else is under way; a pending takeover holds everything after it back;
// once a statistics window (housekeeping) the Launchpad's connection is checked; the mode switch
// follows the "mode" parameter; the meters pressed on the Launchpad are reset; then the pump
// sends the current mode's picture: the processor's LED messages in audio mode, the DAW surface's
// picture with the marks the processor's settings ask for, turned for the device, in DAW mode.
//
// Its timer ticks tickHz times a second while there is work: something sent or waiting, a takeover
// under way, DAW meters lit or falling. After a second without any it ticks idleTickHz times a
// second, each tick standing for the ticks' time since the last, until a tick finds work again or
// a takeover starts. Statistics windows, checks and retries keep their pace either way.
//
// Message thread only. The link, the DAW port, the DAW surface and the processor outlive the
// scheduler.
class Scheduler : private juce::Timer
{
public:
    using DawPortName = ModeSwitch::DawPortName;

    static constexpr int tickHz = TickRate::tickHz;
    static constexpr int idleTickHz = TickRate::idleTickHz;
    static constexpr int idleAfterTicks = TickRate::idleAfterTicks;
    static constexpr int statisticsTicks = TickRate::statisticsTicks;

    Scheduler (LaunchpadLink& launchpad, DawPort& dawPort, DawSurface& dawSurface, AppProcessor& processor, DawPortName dawPortName);
    ~Scheduler() override;

    // Starts the timer.
    void start();

    // Stops the ticks for good: a tick after this does nothing.
    void shutDown();

    // Stops the timer; ticks are then direct calls (tests).
    void stopTicking() { stopTimer(); }

    // What the timer runs first on each of its ticks, before anything else and even after the
    // shutdown: the window hands over the X events that wait in Xlib's queue there, so that a
    // click or a close is handled now rather than never.
    void setEventPump (std::function<void()> pump) { eventPump = std::move (pump); }

    // One tick of the parts, standing for elapsedTicks ticks' time. True when it found work.
    bool tick (int elapsedTicks = 1);

    // Whether the ticks run at their idle rate.
    bool isIdling() const noexcept { return pace.isIdling(); }

    // What else runs in step with the ticks (the window's audio device watch and settings files):
    // called on each tick after the takeover has finished, with the ticks' time it stands for and
    // true on the tick that ends a statistics window, before anything is sent.
    using TickListener = std::function<void (int elapsedTicks, bool statisticsWindowEnded)>;
    void setTickListener (TickListener listener) { tickListener = std::move (listener); }

    // Every pad is sent again in full by the next messages, after a takeover: the device shows
    // nothing of what it was sent before.
    void repaintLaunchpad();

    // The DAW meter picture of the last tick, upright: what the pads show in DAW mode before the
    // orientation turns it. Dark in audio mode.
    const Grid8x8& getDawPicture() const noexcept { return dawPicture; }

    bool isDawMode() const noexcept { return modeSwitch.isDawMode(); }

    // Resets the meter in this column of the upright picture, as a press of one of its pads does
    // (the editor's preview).
    void resetMeter (int uprightColumn) { meterReset.resetMeter (uprightColumn); }

private:
    void timerCallback() override;
    bool showDawPicture();
    DawSurface::Marks dawMarks() const;
    void followWorkload (bool hadWork, int elapsedTicks = 1);

    LaunchpadLink& launchpad;
    DawPort& dawPort;
    DawSurface& dawSurface;
    AppProcessor& processor;
    OutputPump pump;
    ModeSwitch modeSwitch;
    MeterReset meterReset;
    Housekeeping housekeeping;
    TickListener tickListener;
    std::function<void()> eventPump;
    Grid8x8 dawPicture {};
    bool shutDownDone = false;
    IdleRate pace { tickHz, idleTickHz, idleAfterTicks };
    double lastTickMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Scheduler)
};

} // namespace glow
