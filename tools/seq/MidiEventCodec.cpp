// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/seq/MidiEventCodec.h"

#include <algorithm>

namespace glow
{

namespace
{
// Room for any message but a SysEx, whose event carries its own length.
constexpr size_t shortMessageBytes = 16;
} // namespace

MidiEventCodec::MidiEventCodec()
    : buffer (shortMessageBytes)
{
    // Neither needs a SysEx buffer: SysEx events are copied through whole, never built byte by
    // byte. Without memory for even that, the codec decodes and encodes nothing.
    if (snd_midi_event_new (shortMessageBytes, &decoder) == 0)
        snd_midi_event_no_status (decoder, 1); // every message with its status byte

    [[maybe_unused]] const auto result = snd_midi_event_new (shortMessageBytes, &encoder);
}

MidiEventCodec::~MidiEventCodec()
{
    if (decoder != nullptr)
        snd_midi_event_free (decoder);

    if (encoder != nullptr)
        snd_midi_event_free (encoder);
}

long MidiEventCodec::decodeBytes (const snd_seq_event_t& event)
{
    if (decoder == nullptr)
        return 0;

    if (event.type == SND_SEQ_EVENT_SYSEX)
        buffer.resize (std::max<size_t> (shortMessageBytes, event.data.ext.len));

    return snd_midi_event_decode (decoder, buffer.data(), (long) buffer.size(), &event);
}

bool MidiEventCodec::encode (const juce::MidiMessage& message, snd_seq_event_t& event)
{
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();

    if (message.isSysEx())
    {
        snd_seq_ev_set_sysex (&event, (unsigned int) size, const_cast<std::uint8_t*> (bytes));
        return true;
    }

    if (encoder == nullptr)
        return false;

    snd_midi_event_reset_encode (encoder);
    event.type = SND_SEQ_EVENT_NONE;
    const auto used = snd_midi_event_encode (encoder, bytes, size, &event);
    return used == size && event.type != SND_SEQ_EVENT_NONE;
}

} // namespace glow
