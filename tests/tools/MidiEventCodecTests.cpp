// SPDX-License-Identifier: GPL-3.0-or-later
// The sequencer tools' event codec, without a sequencer: ALSA's event coder is plain library code.
#include "tools/seq/MidiEventCodec.h"

#include <gtest/gtest.h>

using namespace glow;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

std::vector<Bytes> decodeAll (MidiEventCodec& codec, const std::vector<snd_seq_event_t>& events)
{
    std::vector<Bytes> messages;

    for (const auto& event : events)
        codec.decode (event, [&] (const juce::MidiMessage& message)
                      { messages.push_back (bytesOf (message)); });

    return messages;
}

snd_seq_event_t sysExEvent (Bytes& bytes)
{
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    snd_seq_ev_set_sysex (&event, (unsigned int) bytes.size(), bytes.data());
    return event;
}
} // namespace

TEST (MidiEventCodec, EveryKindOfMessageSurvivesTheWayThroughAnEvent)
{
    const Bytes cases[] = {
        { 0x90, 0x3C, 0x64 },                                     // note on
        { 0x80, 0x3C, 0x00 },                                     // note off
        { 0xD0, 0x35 },                                           // channel pressure: a Mackie meter
        { 0xB0, 0x4A, 0x05 },                                     // controller
        { 0xC3, 0x07 },                                           // program change
        { 0xE0, 0x00, 0x40 },                                     // pitch bend
        { 0xF2, 0x10, 0x02 },                                     // song position
        { 0xF8 },                                                 // clock
        { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 },                   // identity request
        { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 }, // programmer mode
    };

    // One codec for the whole table: no message may leave state behind for the next.
    MidiEventCodec sender, receiver;

    for (const auto& bytes : cases)
    {
        const juce::MidiMessage message (bytes.data(), (int) bytes.size());
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);

        ASSERT_TRUE (sender.encode (message, event)) << juce::String::toHexString (bytes.data(), (int) bytes.size(), 1);
        EXPECT_EQ (decodeAll (receiver, { event }), std::vector<Bytes> { bytes }) << juce::String::toHexString (bytes.data(), (int) bytes.size(), 1);
    }
}

TEST (MidiEventCodec, ASysExSplitOverEventsArrivesWhole)
{
    Bytes first { 0xF0, 0x00, 0x20, 0x29 };
    Bytes second { 0x02, 0x0D, 0x03, 0x03, 0x51 };
    Bytes third { 0x7F, 0x00, 0x00, 0xF7 };

    snd_seq_event_t subscribed;
    snd_seq_ev_clear (&subscribed);
    subscribed.type = SND_SEQ_EVENT_PORT_SUBSCRIBED;

    MidiEventCodec codec;
    const auto messages = decodeAll (codec, { sysExEvent (first), subscribed, sysExEvent (second), sysExEvent (third) });

    const Bytes whole { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03, 0x03, 0x51, 0x7F, 0x00, 0x00, 0xF7 };
    EXPECT_EQ (messages, std::vector<Bytes> { whole });
}

TEST (MidiEventCodec, ALongSysExIsDecodedWhole)
{
    // An LED message for every LED at once is far longer than a short message's room.
    Bytes bytes { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03 };

    for (int i = 0; i < 81; ++i)
        bytes.insert (bytes.end(), { 0x03, 0x51, 0x01, 0x02, 0x03 });

    bytes.push_back (0xF7);

    MidiEventCodec codec;
    EXPECT_EQ (decodeAll (codec, { sysExEvent (bytes) }), std::vector<Bytes> { bytes });
}
