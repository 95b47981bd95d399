// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/LedOutput.h"

namespace glow
{

LedOutput::LedOutput()
{
    midiQueue.reserve ((size_t) maxQueuedMessages);
    frameOutput.ensureSize (2048);
    throttle.setRateHz (framesPerSecond);
}

bool LedOutput::isFrameDue (double sampleRate, int numSamples) noexcept
{
    return throttle.shouldUpdate (sampleRate, numSamples);
}

void LedOutput::showFrame (const Grid8x8& pads)
{
    // A full queue is replaced by one message that repaints every pad, so this frame sends them all.
    const auto replaceQueue = isQueueFull();

    if (fullRefreshRequested.exchange (false) || replaceQueue)
        frame.invalidateSentState();

    frame.setGrid (pads);
    frameOutput.clear();
    frame.generateMidiOutput (frameOutput, 0);

    if (! frameOutput.isEmpty())
        queue (frameOutput, replaceQueue);
}

// The audio thread is the only one that adds to the queue, so the count it last stored is never
// below the real depth: a full queue is seen here before the append would exceed the bound.
bool LedOutput::isQueueFull() const noexcept
{
    return queuedMessages.load (std::memory_order_relaxed) >= maxQueuedMessages;
}

void LedOutput::queue (const juce::MidiBuffer& messages, bool replaceQueue)
{
    const std::lock_guard<std::mutex> lock (queueMutex);

    // A message that repaints every pad makes everything queued before it redundant.
    if (replaceQueue)
        midiQueue.clear();

    appendMidiMsgs (midiQueue, messages);
    queuedMessages.store ((int) midiQueue.size(), std::memory_order_relaxed);
}

void LedOutput::drain (std::vector<MidiMsg>& out)
{
    // Any allocation happens here, before the lock: the storage handed to the audio thread in the
    // swap always has room for a full queue.
    out.clear();
    out.reserve ((size_t) maxQueuedMessages);

    const std::lock_guard<std::mutex> lock (queueMutex);
    std::swap (out, midiQueue);
    queuedMessages.store (0, std::memory_order_relaxed);
}

void LedOutput::forceFullRefresh() noexcept
{
    fullRefreshRequested.store (true);
}

} // namespace glow
