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
// Answered, for the main units only (model 0x14 Mackie Control, 0x10 Logic Control; the extenders
// 0x15 and 0x11 are not answered), each request with the header F0 00 00 66 <model>:
//  - device query             <model> 00                      -> host connection query
//                                                                <model> 01 <serial> <challenge>
//  - host connection reply    <model> 02 <serial> <4 bytes>   -> connection confirmation
//                                                                <model> 03 <serial>
//  - firmware version request <model> 13 00                   -> <model> 14 "V1.00"
//
// Threading: noteRequest runs on the MIDI input thread and only records the request in one atomic
// word; takePendingAnswers runs on the message thread, which builds and sends the answers. Neither
// locks nor allocates.
class McuHandshake
{
public:
    enum class Request
    {
        deviceQuery,
        hostConnectionReply,
        firmwareVersion
    };

    static constexpr int kNumRequests = 3;

    // The surface's fixed identity: 7-bit values of our own choosing.
    static constexpr std::uint8_t kSerial[7] = { 0x47, 0x4C, 0x4F, 0x57, 0x30, 0x30, 0x31 }; // "GLOW001"
    static constexpr std::uint8_t kChallenge[4] = { 0x12, 0x34, 0x56, 0x78 };
    static constexpr const char* kFirmwareVersion = "V1.00";

    // One request the surface has to answer, for a model.
    struct Pending
    {
        Request request;
        std::uint8_t model;
    };

    // MIDI input thread. True, after recording it, when the message is a request this surface
    // answers; false for anything else (other SysEx, extender models, malformed requests).
    bool noteRequest (const juce::MidiMessage& message) noexcept;

    // Message thread. Hands each request recorded since the last call to the callback, in the
    // order device query, connection reply, firmware version, and forgets them. A request that
    // arrived twice in between is answered once.
    template <typename Callback>
    void takePendingAnswers (Callback&& callback)
    {
        const auto pending = pendingBits.exchange (0, std::memory_order_relaxed);

        for (int request = 0; request < kNumRequests; ++request)
            for (const auto model : kModels)
                if ((pending & bitFor ((Request) request, model)) != 0)
                    callback (Pending { (Request) request, model });
    }

    // The answer to a request, as the surface sends it.
    static juce::MidiMessage answerFor (Pending pending);

    // The request's name for the log, e.g. "device query".
    static juce::String describeRequest (Request request);

private:
    static constexpr std::uint8_t kModels[2] = { 0x14, 0x10 };

    static std::uint32_t bitFor (Request request, std::uint8_t model) noexcept;

    std::atomic<std::uint32_t> pendingBits { 0 };
};

} // namespace glow
