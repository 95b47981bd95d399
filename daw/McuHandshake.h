// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace glow
{

// The part of a Mackie Control surface's SysEx dialogue that hosts wait for before they send
// meters: some hosts send a device query and stay silent until the surface answers it. A surface
// speaks only when asked, so hosts that never ask see no difference.
//
// The surface has one identity per connection, as a real unit has: the model of the first device
// query for a main unit (0x14 Mackie Control or 0x10 Logic Control) after the port opened. Hosts
// ask for several models at once; answering a second one would make the host talk to a second,
// different surface on the same port. Later queries for that model are answered every time (a
// host asks again after its own restart); the other model, the extenders (0x15, 0x11) and the
// other requests for a model not answered get no answer. Each request, with the header
// F0 00 00 66 <model>:
//  - device query             <model> 00                      -> host connection query
//                                                                <model> 01 <serial> <challenge>
//  - host connection reply    <model> 02 <serial> <4 bytes>   -> connection confirmation
//                                                                <model> 03 <serial>
//  - firmware version request <model> 13 00                   -> <model> 14 firmwareVersionText
//
// Threading: noteRequest runs on the MIDI input thread and only records the identity and the
// request in two atomic words, so requests are taken in their order of arrival even when several
// arrive between two ticks; takePendingAnswers runs on the message thread, which builds and sends
// the answers. Neither locks nor allocates. reset runs on the message thread while the port is
// closed.
class McuHandshake
{
public:
    enum class Request
    {
        deviceQuery,
        hostConnectionReply,
        firmwareVersion
    };

    static constexpr int numRequests = 3;

    // The surface's fixed identity: 7-bit values of our own choosing.
    static constexpr std::uint8_t serial[7] = { 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31 }; // "GLOW001"
    static constexpr std::uint8_t challenge[4] = { 0x12, 0x34, 0x56, 0x78 };
    static constexpr const char* firmwareVersionText = "V1.00";

    // One request the surface has to answer, for a model.
    struct Pending
    {
        Request request;
        std::uint8_t model;
    };

    // MIDI input thread. True, after recording it, when the message is a request this surface
    // answers; false for anything else (other SysEx, extender models, malformed requests, requests
    // for the model the surface is not).
    bool noteRequest (const juce::MidiMessage& message) noexcept;

    // Message thread, for a new connection: no identity and nothing to answer.
    void reset() noexcept;

    // Message thread. Hands each request recorded since the last call to the callback, in the
    // order device query, connection reply, firmware version, and forgets them. A request that
    // arrived twice in between is answered once.
    template <typename Callback>
    void takePendingAnswers (Callback&& callback)
    {
        const auto pending = pendingBits.exchange (0, std::memory_order_relaxed);

        for (int request = 0; request < numRequests; ++request)
            for (const auto model : models)
                if ((pending & bitFor ((Request) request, model)) != 0)
                    callback (Pending { (Request) request, model });
    }

    // The answer to a request, as the surface sends it.
    static juce::MidiMessage answerFor (Pending pending);

    // The request's name for the log, e.g. "device query".
    static juce::String describeRequest (Request request);

    // The model's name for the log, e.g. "model 0x14 (Mackie Control)".
    static juce::String describeModel (std::uint8_t model);

private:
    static constexpr std::uint8_t models[2] = { 0x14, 0x10 };

    static std::uint32_t bitFor (Request request, std::uint8_t model) noexcept;
    bool claimIdentity (Request request, std::uint8_t model) noexcept;

    std::atomic<std::uint8_t> identity { 0 }; // 0: no device query answered on this connection
    std::atomic<std::uint32_t> pendingBits { 0 };
};

} // namespace glow
