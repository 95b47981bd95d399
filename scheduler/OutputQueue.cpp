// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/OutputQueue.h"

#include "log/Log.h"

#include <algorithm>

namespace glow
{

// Keeps LED messages in the order they were appended and hands them from the front to a callback
// that reports whether each was sent.
OutputQueue::OutputQueue (const char* name)
    : modeName (name)
{
}

void OutputQueue::append (const std::vector<MidiMsg>& more)
{
    messages.insert (messages.end(), more.begin(), more.end());
}

void OutputQueue::append (const juce::MidiBuffer& buffer)
{
    appendMidiMsgs (messages, buffer);
}

int OutputQueue::sendFromFront (int budget, const Send& send)
{
    const auto count = std::min ((int) messages.size(), budget);

    for (int i = 0; i < count; ++i)
    {
        if (! send (messages[(size_t) i]))
        {
            // Logged before the clear; the depth still includes messages already sent in this
            // burst.
            logT ("ERROR: MIDI send failed in " + juce::String (modeName) + " mode " + LogText::dash + " device may have disconnected (queue depth: " + juce::String ((int) messages.size()) + ")");
            messages.clear();
            // If the sixth message fails, the result is 0 although five went out.
            return 0;
        }
    }

    messages.erase (messages.begin(), messages.begin() + count);
    return count;
}

} // namespace glow
