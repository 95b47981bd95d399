// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/Log.h"

namespace glow
{

juce::String logTimePrefix (const juce::Time& time)
{
    // Zero padding keeps the prefix 14 characters wide, so messages line up: 9:05:03 and 7 ms
    // gives "09:05:03.007" and two spaces.
    return juce::String::formatted ("%02d:%02d:%02d.%03d  ",
                                    time.getHours(),
                                    time.getMinutes(),
                                    time.getSeconds(),
                                    time.getMilliseconds());
}

void logT (const juce::String& message)
{
    // Stamped before the logger takes its lock, so entries from two threads can land slightly out
    // of time order.
    juce::Logger::writeToLog (logTimePrefix (juce::Time::getCurrentTime()) + message);
}

} // namespace glow
