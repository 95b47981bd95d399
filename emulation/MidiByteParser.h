// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace glow
{

// Turns a raw MIDI byte stream, as a driver reads it from a wire, into whole messages: running
// status, real-time bytes anywhere (even inside a SysEx), SysEx of any length up to a bound. Bytes
// that cannot start or continue a message (data bytes with no status, a stray F7, undefined
// status bytes) are dropped, and a status byte cuts off an unfinished message, as on a real port.
//
// Plain value type; one instance belongs to one reader thread.
class MidiByteParser
{
public:
    // A SysEx longer than this is dropped whole when its F7 arrives.
    static constexpr size_t maxSysExBytes = 65536;

    // Feeds bytes; calls onMessage (const juce::MidiMessage&) once per completed message, in order.
    template <typename Callback>
    void push (const std::uint8_t* bytes, size_t count, Callback&& onMessage)
    {
        for (size_t i = 0; i < count; ++i)
            pushByte (bytes[i], onMessage);
    }

private:
    template <typename Callback>
    void pushByte (std::uint8_t byte, Callback& onMessage)
    {
        if (byte >= 0xF8)
        {
            if (byte != 0xF9 && byte != 0xFD)
                onMessage (juce::MidiMessage (byte));

            return;
        }

        if (inSysEx)
        {
            pushSysExByte (byte, onMessage);
            return;
        }

        if (byte >= 0x80)
        {
            startMessage (byte, onMessage);
            return;
        }

        if (status == 0)
            return;

        pending[pendingSize++] = byte;

        if (pendingSize == expectedSize)
            completeChannelOrCommonMessage (onMessage);
    }

    template <typename Callback>
    void startMessage (std::uint8_t byte, Callback& onMessage)
    {
        if (byte == 0xF0)
        {
            inSysEx = true;
            sysEx.assign (1, byte);
            status = 0;
            return;
        }

        const auto size = messageSize (byte);

        if (size == 0)
        {
            // F4, F5 (undefined) and a stray F7 end any running status and are dropped.
            status = 0;
            return;
        }

        status = byte;
        pending[0] = byte;
        pendingSize = 1;
        expectedSize = size;

        if (size == 1)
            completeChannelOrCommonMessage (onMessage);
    }

    template <typename Callback>
    void pushSysExByte (std::uint8_t byte, Callback& onMessage)
    {
        if (byte == 0xF7)
        {
            sysEx.push_back (byte);

            if (sysEx.size() <= maxSysExBytes)
                onMessage (juce::MidiMessage (sysEx.data(), (int) sysEx.size()));

            endSysEx();
            return;
        }

        if (byte >= 0x80)
        {
            // Another status byte aborts the SysEx and starts its own message.
            endSysEx();
            startMessage (byte, onMessage);
            return;
        }

        if (sysEx.size() <= maxSysExBytes)
            sysEx.push_back (byte);
    }

    template <typename Callback>
    void completeChannelOrCommonMessage (Callback& onMessage)
    {
        if (expectedSize == 1)
            onMessage (juce::MidiMessage (pending[0]));
        else if (expectedSize == 2)
            onMessage (juce::MidiMessage (pending[0], pending[1]));
        else
            onMessage (juce::MidiMessage (pending[0], pending[1], pending[2]));

        // Channel messages keep their status for running status; system common messages do not.
        if (status >= 0xF0)
            status = 0;

        pending[0] = status;
        pendingSize = 1;
    }

    void endSysEx()
    {
        inSysEx = false;
        sysEx.clear();
    }

    // Bytes in a message with this status byte; 0 for bytes that start no message.
    static int messageSize (std::uint8_t statusByte) noexcept
    {
        switch (statusByte & 0xF0)
        {
            case 0xC0:
            case 0xD0:
                return 2;
            case 0xF0:
                break;
            default:
                return 3;
        }

        switch (statusByte)
        {
            case 0xF1:
            case 0xF3:
                return 2;
            case 0xF2:
                return 3;
            case 0xF6:
                return 1;
            default:
                return 0;
        }
    }

    std::uint8_t status = 0;
    std::uint8_t pending[3] {};
    int pendingSize = 0;
    int expectedSize = 0;
    bool inSysEx = false;
    std::vector<std::uint8_t> sysEx;
};

} // namespace glow
