// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LedFrame.h"
#include "launchpad/LaunchpadLink.h"
#include "processor/LedOutput.h"
#include "scheduler/OutputQueue.h"

#include <vector>

namespace glow
{

// The LED messages on their way to the Launchpad, and the only sender of them: the audio meter's
// queue, filled from the processor's, and the DAW meter's, filled from the DAW frame buffer that
// this pump keeps. Each call serves one queue and sends at most sendBudget messages from its front,
// so that a backlog never floods the device in one tick. It counts what it sent for the
// statistics line.
//
// Message thread only. The link outlives the pump.
class OutputPump
{
public:
    static constexpr int sendBudget = 20;

    // The DAW mode as the failed-send log line names it; readers of the log look for this name.
    static constexpr const char* dawModeName = "MCU";

    explicit OutputPump (LaunchpadLink& launchpad);

    // Takes what the audio meter's LED output queued and sends from the front of the audio queue.
    // While the Launchpad cannot be reached nothing is taken: the LED output's queue bounds itself.
    // True when anything was sent or still waits.
    bool pumpAudio (LedOutput& ledOutput);

    // Makes the Launchpad show this picture (already turned for the device) through the DAW queue:
    // the pads that changed are queued, then sent from the front. While the Launchpad cannot be
    // reached the queue is dropped; a takeover resends every pad anyway. True when anything was sent
    // or still waits.
    bool pumpDaw (const Grid8x8& pads);

    // Every pad of the DAW picture is sent again by the next pumpDaw (after a takeover, or a port
    // opened afresh).
    void resendDawPads() noexcept;

    // Darkens the DAW picture without sending anything (a new DAW port starts from black).
    void darkenDawPads() noexcept;

    // Darkens at once, outside the queue and its budget, the pads the DAW picture lit: the mode
    // switch leaves nothing of it on the device.
    void blankDawPads();

    // What was sent since the last call, and what waits, for the statistics line.
    struct Traffic
    {
        int audioSent = 0;
        int dawSent = 0;
        int audioQueued = 0;
        int dawQueued = 0;
    };

    Traffic takeTraffic() noexcept;

private:
    int sendFromFront (OutputQueue& queue);

    LaunchpadLink& launchpad;
    OutputQueue audioQueue { "audio" };
    OutputQueue dawQueue { dawModeName };
    std::vector<MidiMsg> drained;
    juce::MidiBuffer dawOutput; // reused from tick to tick
    LedFrame dawFrame;
    int audioSent = 0;
    int dawSent = 0;

    JUCE_DECLARE_NON_COPYABLE (OutputPump)
};

} // namespace glow
