// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuHandshake.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace glow
{

namespace
{
    // noteRequest touches both words on the MIDI input thread, so a platform that would need a
    // lock for them must fail to build.
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);

    // Mackie's manufacturer id, then the model byte.
    constexpr std::uint8_t manufacturer[3] = { 0x00, 0x00, 0x66 };
    // Three manufacturer bytes and the model, so the command byte sits at index 4 of the data.
    constexpr int headerSize = 4;

    constexpr std::uint8_t deviceQueryCommand = 0x00;
    constexpr std::uint8_t hostConnectionQueryCommand = 0x01;
    constexpr std::uint8_t hostConnectionReplyCommand = 0x02;
    constexpr std::uint8_t connectionConfirmationCommand = 0x03;
    constexpr std::uint8_t firmwareVersionRequestCommand = 0x13;
    constexpr std::uint8_t firmwareVersionReplyCommand = 0x14;

    // Sizes of the SysEx data between F0 and F7.
    constexpr int deviceQuerySize = headerSize + 1;
    // Header, command, the seven serial bytes and four more: 16 bytes. Only this length is
    // checked, not the serial or the last four.
    constexpr int hostConnectionReplySize = headerSize + 1 + 7 + 4;
    constexpr int firmwareVersionRequestSize = headerSize + 2;

    bool isAnsweredModel (std::uint8_t model) noexcept
    {
        return model == 0x14 || model == 0x10;
    }

    bool hasMackieHeader (const std::uint8_t* data, int size) noexcept
    {
        // The size test comes first, since the other two read the first four bytes. Being strictly
        // greater, it also guarantees the command byte that parseRequest reads next.
        return size > headerSize && std::equal (std::begin (manufacturer), std::end (manufacturer), data) && isAnsweredModel (data[3]);
    }

    // The request a SysEx body carries, if it is one this surface answers.
    bool parseRequest (const std::uint8_t* data, int size, McuHandshake::Request& request) noexcept
    {
        if (! hasMackieHeader (data, size))
            return false;

        const auto command = data[headerSize];

        // Each command must come with its exact size, so a longer or shorter message is refused.
        // The size test also guards the read of the byte after the firmware command: 00 00 66 14
        // 13 00 has six bytes and passes.
        if (command == deviceQueryCommand && size == deviceQuerySize)
            request = McuHandshake::Request::deviceQuery;
        else if (command == hostConnectionReplyCommand && size == hostConnectionReplySize)
            request = McuHandshake::Request::hostConnectionReply;
        else if (command == firmwareVersionRequestCommand && size == firmwareVersionRequestSize && data[headerSize + 1] == 0x00)
            request = McuHandshake::Request::firmwareVersion;
        else
            return false;

        return true;
    }

    template <typename Bytes>
    void append (juce::MemoryBlock& block, const Bytes& bytes)
    {
        block.append (std::data (bytes), std::size (bytes));
    }
} // namespace

bool McuHandshake::noteRequest (const juce::MidiMessage& message) noexcept
{
    // A SysEx cut short before its data carries no request.
    if (message.getRawDataSize() < 2 || ! message.isSysEx())
        return false;

    // Only a starting value; parseRequest overwrites it whenever it returns true.
    auto request = Request::deviceQuery;

    if (! parseRequest (message.getSysExData(), message.getSysExDataSize(), request))
        return false;

    const auto model = message.getSysExData()[3];

    // Claimed before the bit is set, so takePendingAnswers never sees a request for a model the
    // surface is not.
    if (! claimIdentity (request, model))
        return false;

    // Or-ing keeps requests not yet taken, and a repeat sets the same bit again.
    pendingBits.fetch_or (bitFor (request, model), std::memory_order_relaxed);
    return true;
}

// The first device query of the connection gives the surface its identity; every request is then
// answered only for that model. True when the surface is (now) this model.
bool McuHandshake::claimIdentity (Request request, std::uint8_t model) noexcept
{
    auto current = identity.load (std::memory_order_relaxed);

    // Only a device query can claim a free identity. After a query for 0x14, one for 0x10 finds
    // 0x14 stored and is refused below; a connection reply before any query finds 0, which equals
    // neither model, and is refused too.
    if (current == 0 && request == Request::deviceQuery)
        identity.compare_exchange_strong (current, model, std::memory_order_relaxed);

    return identity.load (std::memory_order_relaxed) == model;
}

void McuHandshake::reset() noexcept
{
    identity.store (0, std::memory_order_relaxed);
    pendingBits.store (0, std::memory_order_relaxed);
}

juce::MidiMessage McuHandshake::answerFor (Pending pending)
{
    // Holds only the data between F0 and F7, which createSysExMessage adds.
    juce::MemoryBlock body;
    append (body, manufacturer);
    body.append (&pending.model, 1);

    switch (pending.request)
    {
        case Request::deviceQuery:
            body.append (&hostConnectionQueryCommand, 1);
            append (body, serial);
            append (body, challenge);
            break;
        case Request::hostConnectionReply:
            body.append (&connectionConfirmationCommand, 1);
            append (body, serial);
            break;
        case Request::firmwareVersion:
            body.append (&firmwareVersionReplyCommand, 1);
            // strlen leaves out the terminating zero, so "V1.00" goes out as five bytes.
            body.append (firmwareVersionText, std::strlen (firmwareVersionText));
            break;
    }

    return juce::MidiMessage::createSysExMessage (body.getData(), (int) body.getSize());
}

juce::String McuHandshake::describeRequest (Request request)
{
    switch (request)
    {
        case Request::deviceQuery:
            return "device query";
        case Request::hostConnectionReply:
            return "host connection reply";
        case Request::firmwareVersion:
            return "firmware version request";
    }

    return {};
}

juce::String McuHandshake::describeModel (std::uint8_t model)
{
    auto text = "model 0x" + juce::String::toHexString ((int) model).paddedLeft ('0', 2);

    if (model == 0x14)
        return text + " (Mackie Control)";

    if (model == 0x10)
        return text + " (Logic Control)";

    return text;
}

std::uint32_t McuHandshake::bitFor (Request request, std::uint8_t model) noexcept
{
    const auto modelIndex = model == models[0] ? 0u : 1u;
    // Two neighbouring bits per request, 0x14 first: a firmware request for 0x10 gives 2 * 2 + 1 =
    // 5, so bit 5. Any model but 0x14 lands on the second bit, so callers must pass only answered
    // models.
    return 1u << ((std::uint32_t) request * 2u + modelIndex);
}

} // namespace glow
