// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "emulation/MidiByteParser.h"

#include <alsa/asoundlib.h>

#include <vector>

namespace glow
{

// Turns ALSA sequencer events into whole MIDI messages, and messages into events. Decoding keeps
// state: a SysEx may arrive split into several events, and the pieces are joined here, so one
// instance serves one receiving port. Events that carry no MIDI (announcements, subscriptions)
// give nothing.
//
// Not thread-safe: one instance belongs to one thread.
class MidiEventCodec
{
public:
    MidiEventCodec();
    ~MidiEventCodec();

    // Feeds one event; calls onMessage (const juce::MidiMessage&) for each message it completes.
    template <typename Callback>
    void decode (const snd_seq_event_t& event, Callback&& onMessage)
    {
        const auto count = decodeBytes (event);

        if (count > 0)
            parser.push (buffer.data(), (size_t) count, onMessage);
    }

    // Fills the type and data of an event for the message; its source, destination and timing
    // stay as they are. A SysEx event points into the message's own bytes, so the message must
    // outlive the event's sending. False for a message no event carries.
    bool encode (const juce::MidiMessage& message, snd_seq_event_t& event);

private:
    long decodeBytes (const snd_seq_event_t& event);

    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_t* encoder = nullptr;
    std::vector<unsigned char> buffer;
    MidiByteParser parser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEventCodec)
};

} // namespace glow
