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
        pump.resendDawPads();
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

    dawPort.answerHandshake();

    if (launchpad.continueTakeover())
        return;

    const auto windowEnded = housekeeping.tick();

    if (tickListener)
        tickListener (windowEnded);

    // A Launchpad that came back was just taken over: nothing else is sent until its body is.
    if (windowEnded && launchpad.checkConnection())
    {
        repaintLaunchpad();
        return;
    }

    modeSwitch.follow (windowEnded);

    if (isDawActive())
        showDawPicture();
    else
        pump.pumpAudio (processor);
}

void Scheduler::showDawPicture()
{
    dawPicture = dawPort.picture();
    pump.pumpDaw (turned (dawPicture, processor.getOrientation()));
}

} // namespace glow
