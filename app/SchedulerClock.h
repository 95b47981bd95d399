// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// The scheduler's tick: calls a function on the message thread every period, like a juce::Timer,
// with fewer wake-ups. A juce::Timer is served by the framework's shared timer thread, which
// wakes about four times per callback besides the message thread; at 125 ticks a second those
// wake-ups are most of what an idle app costs. Here the thread of the framework's
// high-resolution timer wakes once per period and posts one reusable message, which wakes the
// message thread once.
//
// As with a juce::Timer, ticks never pile up: while one is waiting to be delivered, no other is
// posted, so a busy message thread gets one tick when it is free again, not a burst.
//
// start and stop run on the message thread; once stop has returned, no tick runs, not even one
// that was already posted.
class SchedulerClock : private juce::HighResolutionTimer
{
public:
    explicit SchedulerClock (std::function<void()> onTick);
    ~SchedulerClock() override;

    void start (int periodMs);
    void stop();
    bool isRunning() const noexcept { return isTimerRunning(); }

private:
    struct TickMessage : juce::MessageManager::MessageBase
    {
        void messageCallback() override;

        std::atomic<SchedulerClock*> clock { nullptr };
        std::atomic<bool> waiting { false };
    };

    // The timer's thread.
    void hiResTimerCallback() override;

    std::function<void()> onTick;
    const juce::ReferenceCountedObjectPtr<TickMessage> message { new TickMessage() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SchedulerClock)
};
