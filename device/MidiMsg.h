// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace glow
{

// One raw MIDI message as it waits in a queue: up to 512 bytes, the rest zero. A plain value, so
// that queues of them can be filled on the audio thread from storage reserved in advance.
struct MidiMsg
{
    std::uint8_t data[512];
    std::int32_t size;

    // The first 512 bytes of a raw message; the rest of the record is zero. Never allocates.
    static MidiMsg fromBytes (const std::uint8_t* bytes, int numBytes) noexcept
    {
        MidiMsg message {};
        message.size = std::clamp (numBytes, 0, (int) sizeof (message.data));
        std::memcpy (message.data, bytes, (size_t) message.size);
        return message;
    }
};

// Appends every message of the buffer to the queue, in order. Allocates only when the queue grows
// past its capacity, so the audio thread may call it on a queue reserved in advance.
inline void appendMidiMsgs (std::vector<MidiMsg>& queue, const juce::MidiBuffer& messages)
{
    for (const auto metadata : messages)
        queue.push_back (MidiMsg::fromBytes (metadata.data, metadata.numBytes));
}

} // namespace glow
