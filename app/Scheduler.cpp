// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Scheduler.h"

#include "app/QueuedXEvents.h"
#include "device/Orientation.h"

namespace glow
{

Scheduler::Scheduler (LaunchpadLink& launchpadToUse, DawPort& dawPortToUse, AppProcessor& processorToUse, DawPortName dawPortName)
    : launchpad (launchpadToUse)
    , dawPort (dawPortToUse)
    , processor (processorToUse)
    , pump (launchpadToUse)
    , modeSwitch (dawPortToUse, pump, processorToUse, std::move (dawPortName))
    , housekeeping (dawPortToUse, pump)
{
}

Scheduler::~Scheduler() = default;

void Scheduler::start (juce::Component& window)
{
    idling = false;
    ticksWithoutWork = 0;
    lastFrameMs = 0.0;
    frames = std::make_unique<juce::VBlankAttachment> (&window, [this]
                                                       { onFrame(); });
}

void Scheduler::shutDown()
{
    shutDownDone = true;
    frames.reset();
}

void Scheduler::repaintLaunchpad()
{
    processor.forceFullRefresh();

    if (dawPort.isOpen())
        pump.resendDawPads();

    // A takeover's deferred body is due two full-rate ticks from now.
    followWorkload (true);
}

//==============================================================================
void Scheduler::onFrame()
{
    // A click or a close that waits in Xlib's queue is handled now rather than never (see
    // QueuedXEvents). A close shuts the scheduler down: the rest of the tick would light the pads
    // again after the shutdown reset.
    QueuedXEvents::dispatch();

    if (shutDownDone)
        return;

    // Never more than a second's worth after the message thread was held up.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    ticksOwed = lastFrameMs > 0.0 ? std::min (ticksOwed + (now - lastFrameMs) * tickHz / 1000.0, (double) tickHz) : 1.0;
    lastFrameMs = now;

    const auto due = idling ? tickHz / idleTickHz : 1;

    if (ticksOwed < due)
        return;

    const auto elapsed = (int) ticksOwed;
    ticksOwed -= elapsed;
    followWorkload (tick (elapsed));
}

void Scheduler::followWorkload (bool hadWork)
{
    if (shutDownDone)
        return;

    ticksWithoutWork = hadWork ? 0 : ticksWithoutWork + 1;
    idling = ticksWithoutWork >= idleAfterTicks;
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

    const auto wasDaw = isDawActive();
    modeSwitch.follow (windowEnded);

    if (isDawActive())
        return showDawPicture() || ! wasDaw;

    return pump.pumpAudio (processor) || wasDaw;
}

// DAW meters that are lit are falling, and keep the full rate until they are dark.
bool Scheduler::showDawPicture()
{
    dawPicture = dawPort.picture();
    return pump.pumpDaw (turned (dawPicture, processor.getOrientation())) || dawPicture != Grid8x8 {};
}

} // namespace glow
