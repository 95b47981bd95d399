// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/OutputPump.h"

namespace glow
{

// Moves LED messages from the audio and DAW meters to the Launchpad. Each pump call appends new
// messages behind those still waiting, then sends from the front, so older pad changes go out
// first. The DAW side works from a picture kept in dawFrame, which turns it into messages.
OutputPump::OutputPump (LaunchpadLink& launchpadToUse)
    : launchpad (launchpadToUse)
{
}

bool OutputPump::pumpAudio (LedOutput& ledOutput)
{
    if (! launchpad.canSend())
        return false;

    ledOutput.drain (drained);
    audioQueue.append (drained);
    drained.clear();

    const auto sent = sendFromFront (audioQueue);
    audioSent += sent;
    // With 50 messages waiting, 20 go out, 30 stay and the result is true. A failed send empties
    // the queue and counts 0, so it gives false.
    return sent > 0 || ! audioQueue.empty();
}

bool OutputPump::pumpDaw (const Grid8x8& pads)
{
    dawFrame.setGrid (pads);

    dawOutput.clear();
    dawFrame.generateMidiOutput (dawOutput, 0);
    dawQueue.append (dawOutput);

    if (! launchpad.canSend())
    {
        dawQueue.clear();
        return false;
    }

    const auto sent = sendFromFront (dawQueue);
    dawSent += sent;
    return sent > 0 || ! dawQueue.empty();
}

void OutputPump::resendDawPads() noexcept
{
    dawFrame.invalidateSentState();
}

void OutputPump::darkenDawPads() noexcept
{
    dawFrame.darkenAll();
}

void OutputPump::blankDawPads()
{
    // Darkened before the link is checked, so the kept picture is black even when nothing can be
    // sent.
    dawFrame.darkenAll();

    if (! launchpad.canSend())
        return;

    juce::MidiBuffer blanking;
    dawFrame.generateMidiOutput (blanking, 0);
    launchpad.sendAll (blanking, "ERROR: MIDI send failed during mode switch");
}

OutputPump::Traffic OutputPump::takeTraffic() noexcept
{
    const Traffic traffic { audioSent, dawSent, audioQueue.size(), dawQueue.size() };
    audioSent = 0;
    dawSent = 0;
    return traffic;
}

int OutputPump::sendFromFront (OutputQueue& queue)
{
    return queue.sendFromFront (sendBudget, [this] (const MidiMsg& message)
                                { return launchpad.send (message); });
}

} // namespace glow
