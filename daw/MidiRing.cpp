// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/MidiRing.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace glow
{

namespace
{
    // The write counter runs on to 2^32 and then wraps to 0. Since 256 divides 2^32, the slot
    // order carries on over the wrap without a jump, which a size such as 300 would break.
    constexpr std::uint32_t ringSize = 256;
    constexpr int bytesKept = 3;

    struct MidiRingEntry
    {
        std::atomic<double> timeMs { 0.0 };
        std::array<std::atomic<std::uint8_t>, bytesKept> data {};
        std::atomic<std::int32_t> length { 0 };
    };

    // Static storage: the crash handler can read it without any object being alive.
    std::array<MidiRingEntry, ringSize> gMidiRing;
    std::atomic<std::uint32_t> gMidiRingWrite { 0 };

    juce::String dumpLine (const MidiRingEntry& slot)
    {
        juce::String line (slot.timeMs.load (std::memory_order_relaxed), 1, false);
        line << "  ";

        // Clamped so that the loop below stays inside data whatever length was read.
        const auto length = std::clamp (slot.length.load (std::memory_order_relaxed), 0, bytesKept);

        for (int i = 0; i < length; ++i)
        {
            if (i > 0)
                line << " ";

            line << juce::String::toHexString ((int) slot.data[(size_t) i].load (std::memory_order_relaxed)).paddedLeft ('0', 2);
        }

        return line;
    }
} // namespace

void midiRingPush (const juce::MidiMessage& message)
{
    midiRingPush (message, juce::Time::getMillisecondCounterHiRes());
}

void midiRingPush (const juce::MidiMessage& message, double timeMs)
{
    // The atomic add hands each push its own count, so pushes that overlap take different slots.
    // The counter moves on before the slot is filled, so a dump in between may still find the
    // slot's former content.
    const auto index = gMidiRingWrite.fetch_add (1, std::memory_order_relaxed) % ringSize;
    auto& slot = gMidiRing[index];

    // A longer message, such as a SysEx, keeps its first three bytes only.
    const auto length = std::min (message.getRawDataSize(), bytesKept);
    const auto* raw = message.getRawData();

    slot.timeMs.store (timeMs, std::memory_order_relaxed);
    slot.length.store (length, std::memory_order_relaxed);

    for (int i = 0; i < length; ++i)
        slot.data[(size_t) i].store (raw[i], std::memory_order_relaxed);
}

juce::String midiRingDump (int maxLines)
{
    const auto total = gMidiRingWrite.load (std::memory_order_relaxed);

    if (total == 0)
        return "MIDI ring: (no inbound messages)\n";

    const auto available = std::min (total, ringSize);
    // Compared in 64 bits: a negative maxLines becomes 0 instead of a huge unsigned number.
    const auto lines = (std::uint32_t) std::clamp ((std::int64_t) maxLines, (std::int64_t) 0, (std::int64_t) available);

    juce::String text;
    text << "MIDI ring (last " << (int) lines << " of " << juce::String ((juce::uint64) total) << " inbound):\n";

    for (auto k = lines; k >= 1; --k)
        text << dumpLine (gMidiRing[(total - k) % ringSize]) << "\n";

    return text;
}

void midiRingClear()
{
    for (auto& slot : gMidiRing)
    {
        slot.timeMs.store (0.0, std::memory_order_relaxed);
        slot.length.store (0, std::memory_order_relaxed);

        for (auto& byte : slot.data)
            byte.store (0, std::memory_order_relaxed);
    }

    gMidiRingWrite.store (0, std::memory_order_relaxed);
}

} // namespace glow
