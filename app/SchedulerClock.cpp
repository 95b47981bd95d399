// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SchedulerClock.h"

SchedulerClock::SchedulerClock (std::function<void()> tick)
    : onTick (std::move (tick))
{
}

SchedulerClock::~SchedulerClock()
{
    stop();
}

void SchedulerClock::start (int periodMs)
{
    message->clock = this;
    startTimer (periodMs);
}

void SchedulerClock::stop()
{
    message->clock = nullptr; // a tick already posted finds no clock and does nothing
    stopTimer();
}

void SchedulerClock::hiResTimerCallback()
{
    if (message->waiting.exchange (true))
        return;

    if (! message->post())
        message->waiting = false;
}

void SchedulerClock::TickMessage::messageCallback()
{
    // Cleared after the tick, not before: a tick that overruns the period is followed by one
    // tick, not by one queued while it ran.
    if (auto* owner = clock.load())
        owner->onTick();

    waiting = false;
}
