// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/McuMeters.h"

#include <cmath>

namespace glow
{

namespace
{
    // The MIDI input thread and its readers meet only in these atomics: they must never fall back
    // to a lock.
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);

    constexpr auto relaxed = std::memory_order_relaxed;

    constexpr int setOverloadCode = 14;
    constexpr int clearOverloadCode = 15;
    constexpr int stampCodeBits = 8;

    // A message cut short has no data bytes to decode, and JUCE's accessors would read past its
    // end, so the size is checked before the status byte is even looked at.
    bool isMeterMessage (const juce::MidiMessage& message) noexcept
    {
        return message.getRawDataSize() >= 2 && message.isChannelPressure();
    }

    bool isStrip (int strip) noexcept
    {
        return strip >= 0 && strip < McuMeters::numStrips;
    }

    bool isArmMessage (const juce::MidiMessage& message) noexcept
    {
        return message.getRawDataSize() >= 3 && message.isNoteOnOrOff() && isStrip (message.getNoteNumber());
    }
} // namespace

//==============================================================================
bool McuMeters::accepts (const juce::MidiMessage& message) noexcept
{
    return isMeterMessage (message) || isArmMessage (message);
}

void McuMeters::process (const juce::MidiMessage& message, double nowMs) noexcept
{
    if (isMeterMessage (message))
        processMeter (message, nowMs);
    else if (isArmMessage (message))
        processNote (message);
}

void McuMeters::processNote (const juce::MidiMessage& message) noexcept
{
    // A note-on with velocity 0 counts as a note-off. Hosts keep metering an armed track, so an arm
    // change leaves the strip's meter as it is; it is no sign of life from the meter stream either,
    // so the time is left alone too.
    armed[(size_t) message.getNoteNumber()].store (message.isNoteOn (false), relaxed);
}

void McuMeters::processMeter (const juce::MidiMessage& message, double nowMs) noexcept
{
    const auto value = message.getChannelPressureValue();
    const auto strip = (size_t) ((value >> 4) & 0x07);
    const auto code = value & 0x0F;

    if (code == clearOverloadCode)
        clip[strip].store (false, relaxed);
    else if (code == setOverloadCode)
        setOverload (strip);
    else
        levels[strip].store (stamp ((std::uint8_t) code, nowMs), relaxed);

    lastMessageMs.store (nowMs, relaxed);
}

void McuMeters::setOverload (size_t strip) noexcept
{
    clip[strip].store (true, relaxed);
    overloadsSet.fetch_or ((std::uint8_t) (1u << strip), relaxed);
}

std::uint64_t McuMeters::stamp (std::uint8_t code, double nowMs) noexcept
{
    // The clock never runs backwards from 0; anything else (or NaN) stamps time 0.
    const auto micros = nowMs > 0.0 ? (std::uint64_t) std::llround (nowMs * 1000.0) : 0u;
    return (micros << stampCodeBits) | code;
}

McuMeters::Level McuMeters::unstamp (std::uint64_t stamped) noexcept
{
    return { (std::uint8_t) (stamped & 0xFF), (double) (stamped >> stampCodeBits) / 1000.0 };
}

//==============================================================================
McuMeters::Level McuMeters::getLevel (int strip) const noexcept
{
    return isStrip (strip) ? unstamp (levels[(size_t) strip].load (relaxed)) : Level {};
}

bool McuMeters::isClipping (int strip) const noexcept
{
    return isStrip (strip) && clip[(size_t) strip].load (relaxed);
}

bool McuMeters::isArmed (int strip) const noexcept
{
    return isStrip (strip) && armed[(size_t) strip].load (relaxed);
}

double McuMeters::getLastMessageMs() const noexcept
{
    return lastMessageMs.load (relaxed);
}

std::uint8_t McuMeters::takeOverloadsSet() noexcept
{
    return overloadsSet.exchange (0, relaxed);
}

} // namespace glow
