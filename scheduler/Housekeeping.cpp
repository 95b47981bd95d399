// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/Housekeeping.h"

#include "log/AppLogger.h"
#include "log/Log.h"
#include "settings/SettingsFolder.h"

namespace glow
{

namespace
{
    // The DAW side's fields of the statistics line keep their old names: the tools that read the
    // log look for them.
    constexpr const char* dawSentField = "mcu=";
    constexpr const char* dawQueuedField = "mcu_queue=";
} // namespace

Housekeeping::Housekeeping (DawPort& dawPortToUse, OutputPump& pumpToUse)
    : dawPort (dawPortToUse)
    , pump (pumpToUse)
{
}

bool Housekeeping::tick (int elapsedTicks)
{
    ticksInWindow += std::max (1, elapsedTicks);

    if (ticksInWindow < statisticsTicks)
        return false;

    ticksInWindow = 0;
    writeStatistics();
    trimLogWhenDue();
    return true;
}

// A window without traffic writes nothing.
void Housekeeping::writeStatistics()
{
    const auto inbound = dawPort.takeInboundCount();
    const auto traffic = pump.takeTraffic();

    if (inbound > 0 || traffic.audioSent > 0 || traffic.dawSent > 0)
        logT ("RATE in=" + juce::String (inbound) + " audio=" + juce::String (traffic.audioSent) + " " + dawSentField + juce::String (traffic.dawSent) + " " + dawQueuedField + juce::String (traffic.dawQueued) + " audio_queue=" + juce::String (traffic.audioQueued));
}

void Housekeeping::trimLogWhenDue()
{
    if (++windowsSinceTrim < trimWindows)
        return;

    windowsSinceTrim = 0;
    trimLogFile (standaloneLogFile(), trimmedLogBytes);
}

} // namespace glow
