// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/Scheduler.h"

#include "device/Orientation.h"

namespace glow
{

Scheduler::Scheduler (LaunchpadLink& launchpadToUse, DawPort& dawPortToUse, DawSurface& dawSurfaceToUse, AppProcessor& processorToUse, DawPortName dawPortName)
    : launchpad (launchpadToUse)
    , dawPort (dawPortToUse)
    , dawSurface (dawSurfaceToUse)
    , processor (processorToUse)
    , pump (launchpadToUse)
    , modeSwitch (dawPortToUse, pump, processorToUse, std::move (dawPortName))
    , meterReset (MeterReset::metersOf (processorToUse),
                  MeterReset::metersOf (dawSurfaceToUse),
                  [&processorToUse]
                  { return processorToUse.isDawMode(); })
    , housekeeping (dawPortToUse, pump)
{
}

Scheduler::~Scheduler()
{
    stopTimer();
}

void Scheduler::start()
{
    pace = IdleRate { tickHz, idleTickHz, idleAfterTicks };
    lastTickMs = 0.0;
    startTimerHz (tickHz);
}

void Scheduler::shutDown()
{
    shutDownDone = true;
    stopTimer();
}

void Scheduler::repaintLaunchpad()
{
    processor.getLedOutput().forceFullRefresh();

    if (dawPort.isOpen())
        pump.resendDawPads();

    // A takeover's deferred body is due two full-rate ticks from now.
    followWorkload (true);
}

//==============================================================================
void Scheduler::timerCallback()
{
    // A close handed over here shuts the scheduler down: the rest of the tick would light the pads
    // again after the shutdown reset.
    if (eventPump)
        eventPump();

    if (shutDownDone)
        return;

    // One tick at the full rate, several while idling; never more than a second's worth after the
    // message thread was held up.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = lastTickMs > 0.0 ? juce::jlimit (1, tickHz, juce::roundToInt ((now - lastTickMs) * tickHz / 1000.0)) : 1;
    lastTickMs = now;
    followWorkload (tick (elapsed), elapsed);
}

void Scheduler::followWorkload (bool hadWork, int elapsedTicks)
{
    if (shutDownDone)
        return;

    if (pace.follow (hadWork, elapsedTicks) && isTimerRunning())
        startTimerHz (pace.getHz());
}

bool Scheduler::tick (int elapsedTicks)
{
    if (shutDownDone)
        return false;

    dawPort.answerHandshake();

    if (launchpad.continueTakeover())
        return true;

    const auto windowEnded = housekeeping.tick (elapsedTicks);

    if (tickListener)
        tickListener (elapsedTicks, windowEnded);

    // A Launchpad that came back was just taken over: nothing else is sent until its body is.
    if (windowEnded && launchpad.checkConnection())
    {
        repaintLaunchpad();
        return true;
    }

    const auto wasDaw = isDawMode();
    modeSwitch.follow (windowEnded);
    // A reset is no work of its own: what it changes on the pads is sent like any other change.
    meterReset.applyPresses (launchpad.takePresses(), processor.getOrientation());

    if (isDawMode())
        return showDawPicture() || ! wasDaw;

    return pump.pumpAudio (processor.getLedOutput()) || wasDaw;
}

// DAW meters that are lit are falling, and keep the full rate until they are dark.
bool Scheduler::showDawPicture()
{
    dawSurface.applyMarks (dawMarks());
    dawPicture = dawSurface.picture();
    return pump.pumpDaw (turned (dawPicture, processor.getOrientation())) || dawPicture != Grid8x8 {};
}

DawSurface::Marks Scheduler::dawMarks() const
{
    return { processor.getPeakHoldSeconds(), processor.getClipMode() == ClipMode::latch };
}

} // namespace glow
