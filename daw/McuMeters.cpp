// SPDX-License-Identifier: GPL-3.0-or-later
#include "daw/MCUReceiver.h"

#include <algorithm>
#include <cmath>

namespace glow
{

namespace
{
    // The MIDI input thread and the message thread meet only in these atomics: they must never fall
    // back to a lock.
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);

    constexpr auto kRelaxed = std::memory_order_relaxed;

    // Marks both an armed channel (its quiet-end pad) and an overload (its loud-end pad).
    constexpr std::uint8_t kRed = 0x1F;

    constexpr int kClearOverloadCode = 15;
    constexpr int kSetOverloadCode = 14;

    // The classic meter colours at full level, red at the loud end (position 0) to green at the
    // quiet end.
    std::uint8_t baseColorForRow (int position) noexcept
    {
        constexpr std::uint8_t colours[] = { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F };
        return position >= 0 && position < 7 ? colours[position] : 0x7F;
    }

    // The meter codes 1..13 whose top lit pad is at this position; hi < lo when there are none.
    void bandForRow (int position, int& lo, int& hi) noexcept
    {
        lo = 15;
        hi = -1;

        for (int code = 1; code <= MCUReceiver::kMaxLevelCode; ++code)
        {
            if (MCUReceiver::kMapping[(size_t) code] == position)
            {
                lo = std::min (lo, code);
                hi = std::max (hi, code);
            }
        }
    }

    // The top lit pad shows where the code lies within its position's band: the first code of a band
    // lights it at level 8, the last at full level.
    std::uint8_t colorForLevel (int position, std::uint8_t code) noexcept
    {
        const auto base = baseColorForRow (position);
        int lo = 0, hi = 0;
        bandForRow (position, lo, hi);

        if (hi <= lo)
            return base;

        const auto span = hi - lo;
        const auto k = std::clamp ((int) code - lo, 0, span);
        return Color::withBrightnessScaled (base, 8 + (k * 7) / span, 15);
    }

    // A message cut short has no data bytes to decode, and JUCE's accessors would read past its end,
    // so the size is checked before the status byte is even looked at.
    bool isNoteMessage (const juce::MidiMessage& message) noexcept
    {
        return message.getRawDataSize() >= 3 && message.isNoteOnOrOff();
    }

    bool isMeterMessage (const juce::MidiMessage& message) noexcept
    {
        return message.getRawDataSize() >= 2 && message.isChannelPressure();
    }

    bool isStrip (int channel) noexcept
    {
        return channel >= 0 && channel < MCUReceiver::kNumStrips;
    }

    constexpr int kStampCodeBits = 8;

    std::uint8_t codeOf (std::uint64_t stamped) noexcept
    {
        return (std::uint8_t) (stamped & 0xFF);
    }

    double timeOf (std::uint64_t stamped) noexcept
    {
        return (double) (stamped >> kStampCodeBits) / 1000.0;
    }

    // What the surface shows for a code left alone: the code itself for the first 300 ms after it
    // arrived, then one whole code lower for every further 150 ms begun. The hold rides out a
    // resend that a busy host delivers late; whole steps keep a code exactly as sent until then,
    // where a fraction would round a strip down a code late in each resend interval, a flicker of
    // its top pad. A code stamped a moment after the tick read the clock counts as just arrived.
    double decayedLevel (std::uint64_t stamped, double nowMs) noexcept
    {
        const auto elapsedMs = std::max (0.0, nowMs - timeOf (stamped));

        if (elapsedMs < MCUReceiver::kDecayHoldMs)
            return (double) codeOf (stamped);

        const auto codesFallen = 1.0 + std::floor ((elapsedMs - MCUReceiver::kDecayHoldMs) / MCUReceiver::kDecayMsPerCode);
        return std::max (0.0, (double) codeOf (stamped) - codesFallen);
    }
} // namespace

//==============================================================================
void MCUReceiver::processIncomingMidi (const juce::MidiMessage& message) noexcept
{
    // The clock is read only for the meter messages that keep it.
    if (isMeterMessage (message))
        processMeter (message, juce::Time::getMillisecondCounterHiRes());
    else if (isNoteMessage (message))
        processNote (message);
}

void MCUReceiver::processIncomingMidi (const juce::MidiMessage& message, double nowMs) noexcept
{
    if (isMeterMessage (message))
        processMeter (message, nowMs);
    else if (isNoteMessage (message))
        processNote (message);
}

void MCUReceiver::processNote (const juce::MidiMessage& message) noexcept
{
    const auto note = message.getNoteNumber();

    if (! isStrip (note))
        return;

    // A note-on with velocity 0 counts as a note-off. Hosts keep metering an armed track, so an arm
    // change leaves the strip's meter as it is; it is no sign of life from the meter stream either,
    // so the time is left alone too.
    armed[(size_t) note].store (message.isNoteOn (false), kRelaxed);
}

void MCUReceiver::processMeter (const juce::MidiMessage& message, double nowMs) noexcept
{
    const auto value = message.getChannelPressureValue();
    const auto strip = (size_t) ((value >> 4) & 0x07);
    const auto code = value & 0x0F;

    if (code == kClearOverloadCode)
        clip[strip].store (false, kRelaxed);
    else if (code == kSetOverloadCode)
        clip[strip].store (true, kRelaxed);
    else
        levels[strip].store (stampLevel ((std::uint8_t) code, nowMs), kRelaxed);

    lastMessageMs.store (nowMs, kRelaxed);
}

std::uint64_t MCUReceiver::stampLevel (std::uint8_t code, double nowMs) noexcept
{
    // The clock never runs backwards from 0; anything else (or NaN) stamps time 0.
    const auto micros = nowMs > 0.0 ? (std::uint64_t) std::llround (nowMs * 1000.0) : 0u;
    return (micros << kStampCodeBits) | code;
}

std::uint8_t MCUReceiver::getLevel (int strip) const noexcept
{
    return isStrip (strip) ? codeOf (levels[(size_t) strip].load (kRelaxed)) : 0;
}

double MCUReceiver::getLevelTimeMs (int strip) const noexcept
{
    return isStrip (strip) ? timeOf (levels[(size_t) strip].load (kRelaxed)) : 0.0;
}

bool MCUReceiver::isClipping (int strip) const noexcept
{
    return isStrip (strip) && clip[(size_t) strip].load (kRelaxed);
}

bool MCUReceiver::isArmed (int strip) const noexcept
{
    return isStrip (strip) && armed[(size_t) strip].load (kRelaxed);
}

double MCUReceiver::getLastMessageMs() const noexcept
{
    return lastMessageMs.load (kRelaxed);
}

double MCUReceiver::getDisplayLevel (int strip) const noexcept
{
    return isStrip (strip) ? displayLevels[(size_t) strip] : 0.0;
}

int MCUReceiver::mcuLevelToTopRow (std::uint8_t level) noexcept
{
    return level <= kMaxLevelCode ? kMapping[level] : 8;
}

//==============================================================================
bool MCUReceiver::updateGrid (LaunchpadDriver& driver, Orientation orientation) noexcept
{
    return updateGrid (driver, orientation, juce::Time::getMillisecondCounterHiRes());
}

bool MCUReceiver::updateGrid (LaunchpadDriver& driver, Orientation orientation, double nowMs) noexcept
{
    if (! isConnected (nowMs))
    {
        renderDisconnected (driver);
        return false;
    }

    advanceDisplayLevels (nowMs);

    // Every orientation writes all 64 pads over the picture the frame buffer holds; an unknown
    // one leaves it as it was.
    auto grid = driver.getCurrentGrid();
    placeStrips (grid, orientation);
    driver.setGrid (grid);
    return true;
}

bool MCUReceiver::isConnected (double nowMs) const noexcept
{
    const auto last = lastMessageMs.load (kRelaxed);
    return last != 0.0 && nowMs - last <= kSilenceTimeoutMs;
}

void MCUReceiver::advanceDisplayLevels (double nowMs) noexcept
{
    // The first update after construction applies no fall; after a silent spell the whole
    // elapsed time is applied at once.
    const auto seconds = lastUpdateMs > 0.0 ? (nowMs - lastUpdateMs) / 1000.0 : 0.0;
    lastUpdateMs = nowMs;
    const auto fall = kFallCodesPerSecond * seconds;

    for (size_t channel = 0; channel < displayLevels.size(); ++channel)
    {
        const auto target = decayedLevel (levels[channel].load (kRelaxed), nowMs);
        auto& display = displayLevels[channel];
        display = target >= display ? target : std::max (target, display - fall);
    }
}

void MCUReceiver::placeStrips (Grid8x8& grid, Orientation orientation) const noexcept
{
    // Strip n is column n of the upright picture, its loud end at the top.
    for (int channel = 0; channel < kNumStrips; ++channel)
        placeColumn (grid, buildChannelStrip (channel), channel, orientation);
}

void MCUReceiver::renderDisconnected (LaunchpadDriver& driver) const noexcept
{
    driver.clearAll();
}

MCUReceiver::ChannelStrip MCUReceiver::buildChannelStrip (int channel) const noexcept
{
    if (! isStrip (channel))
        return paintStrip (0.0, false, false);

    const auto index = (size_t) channel;
    return paintStrip (displayLevels[index], clip[index].load (kRelaxed), armed[index].load (kRelaxed));
}

MCUReceiver::ChannelStrip MCUReceiver::paintStrip (double displayLevel, bool overload, bool recordArmed) noexcept
{
    ChannelStrip strip {};
    strip.fill (Color::Off);
    paintLevel (strip, displayLevel, overload);

    if (recordArmed)
        strip[7] = kRed;

    return strip;
}

void MCUReceiver::paintLevel (ChannelStrip& strip, double display, bool overload) noexcept
{
    if (display < 0.5)
        return;

    const auto code = (std::uint8_t) std::min ((int) (display + 0.5), (int) kMaxLevelCode);
    const auto top = mcuLevelToTopRow (code);

    for (int position = top; position < 8; ++position)
        strip[(size_t) position] = position == top ? colorForLevel (position, code) : baseColorForRow (position);

    if (overload)
        strip[0] = kRed;
}

Grid8x8 MCUReceiver::buildPreviewGrid() const noexcept
{
    Grid8x8 grid {};
    placeStrips (grid, Orientation::BottomToTop);
    return grid;
}

} // namespace glow
