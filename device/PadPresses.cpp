// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PadPresses.h"

#include "device/LaunchpadProtocol.h"

namespace glow
{

namespace
{
    static_assert (std::atomic<PadSet>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);

    constexpr std::uint8_t noteOnChannel1 = 0x90;
    constexpr std::uint8_t controllerChannel1 = 0xB0;
} // namespace

void PadPresses::process (const juce::MidiMessage& message) noexcept
{
    process (message.getRawData(), message.getRawDataSize());
}

void PadPresses::process (const std::uint8_t* bytes, int size) noexcept
{
    // Both kinds that count are three bytes long; anything shorter has nothing to read.
    if (bytes == nullptr || size != 3)
        return;

    const auto status = bytes[0];
    const auto number = (int) bytes[1];
    const auto value = (int) bytes[2];

    if (value == 0 || value > 127 || number > 127)
        return;

    if (status == noteOnChannel1)
    {
        // Any number but a grid pad's lies outside the grid: a side button, a top button, the logo.
        const auto pad = padAt (XYLayout::rowOfNote ((std::uint8_t) number), XYLayout::colOfNote ((std::uint8_t) number));

        if (pad != 0)
            pressedPads.fetch_or (pad, std::memory_order_relaxed);
    }
    else if (status == controllerChannel1 && number == resetAllController)
    {
        resetAllPressed.store (true, std::memory_order_relaxed);
    }
}

PadPresses::Taken PadPresses::take() noexcept
{
    return { pressedPads.exchange (0, std::memory_order_relaxed), resetAllPressed.exchange (false, std::memory_order_relaxed) };
}

} // namespace glow
