// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/FrameThrottle.h"
#include "device/LedFrame.h"
#include "device/MidiMsg.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace glow
{

// The audio meter's road to the pads: decides from the sample count when a frame is due, turns a
// due frame's picture into LED messages for the pads that changed, and keeps those messages in a
// bounded queue until the scheduler takes them.
//
// Threads: isFrameDue and showFrame run on the audio thread (or under the processor's callback
// lock) and never allocate: the queue's storage is reserved up front and recycled by drain. drain
// and forceFullRefresh run on the message thread. The queue's mutex is the one lock the two sides
// share, held only for an append or a swap.
class LedOutput
{
public:
    // While nothing drains the queue (no Launchpad chosen, or the DAW port missing in DAW mode) it
    // would grow by one message per changed frame. At this depth the queued messages give way to
    // one message that repaints every pad, so that a drain always yields the current picture.
    static constexpr int maxQueuedMessages = 64;

    // The pads are refreshed this often, whatever the block size.
    static constexpr float framesPerSecond = 60.0f;

    LedOutput();

    // Audio thread. Whether a frame is due after a block of numSamples samples.
    bool isFrameDue (double sampleRate, int numSamples) noexcept;

    // Audio thread. Makes the pads show this picture (already turned for the device): queues one
    // message with the pads that changed since the last frame, or nothing when none did.
    void showFrame (const Grid8x8& pads);

    // Message thread. Swaps every queued message (oldest first) into `out`; what `out` held is
    // discarded. Storage is recycled, so a caller that clears and reuses `out` causes no allocation.
    void drain (std::vector<MidiMsg>& out);

    // Message thread. The next frame resends every pad; several requests count as one.
    void forceFullRefresh() noexcept;

private:
    bool isQueueFull() const noexcept;
    void queue (const juce::MidiBuffer& messages, bool replaceQueue);

    LedFrame frame;
    FrameThrottle throttle;
    std::atomic<bool> fullRefreshRequested { false };

    std::mutex queueMutex;
    std::vector<MidiMsg> midiQueue;
    // Mirrors midiQueue.size() as last seen under the lock; lets the audio thread decide before it
    // builds a frame's message whether that message must replace the queue.
    std::atomic<int> queuedMessages { 0 };

    // The due frame's LED messages, reused from frame to frame so a frame does not allocate.
    juce::MidiBuffer frameOutput;

    JUCE_DECLARE_NON_COPYABLE (LedOutput)
};

} // namespace glow
