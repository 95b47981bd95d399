// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiMsg.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace glow
{

// One of the scheduler's two queues of LED messages on their way to the Launchpad (the audio
// meter's and the DAW meter's). Messages leave from the front, in order, at most a budget per
// tick. Message thread only.
class OutputQueue
{
public:
    using Send = std::function<bool (const MidiMsg&)>;

    // The mode named in the log line of a failed send.
    explicit OutputQueue (const char* modeName);

    void append (const std::vector<MidiMsg>& messages);
    void append (const juce::MidiBuffer& messages);

    // Sends up to the budget from the front, removes what was sent and returns how many. A failed
    // send ends the burst: the whole queue is dropped, with its depth in the log, and the tick
    // counts nothing.
    int sendFromFront (int budget, const Send& send);

    void clear() noexcept { messages.clear(); }
    bool empty() const noexcept { return messages.empty(); }
    int size() const noexcept { return (int) messages.size(); }

private:
    const char* modeName;
    std::vector<MidiMsg> messages;
};

} // namespace glow
