// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Launchpad Mini MK3 as the rest of the system sees it: the colour byte and its conversions,
// the programmer-mode grid addressing, and builders for every message the device is sent.
// Everything here is stateless and safe to call from any thread. Apart from the functions that
// return or fill a JUCE MIDI object, nothing here allocates.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace glow
{

// An 8x8 picture of colour bytes, indexed [row][column]; row 0 is the top row of pads and
// column 0 the left column.
using Grid8x8 = std::array<std::array<std::uint8_t, 8>, 8>;

namespace Midi
{
    // Manufacturer 00 20 29, product family 02, model 0D: the first five bytes after F0 of every
    // SysEx message sent to the device.
    inline constexpr std::array<std::uint8_t, 5> sysExHeader { 0x00, 0x20, 0x29, 0x02, 0x0D };
    inline constexpr std::uint8_t cmdLedLighting = 0x03;
    inline constexpr std::uint8_t lightRgb = 0x03;
    inline constexpr std::uint8_t cmdProgLiveMode = 0x0E;

    inline constexpr std::uint8_t programmerMode = 1;
    inline constexpr std::uint8_t liveMode = 0;

    // The most LED entries one LED-lighting message carries before it is closed.
    inline constexpr int maxLedEntriesPerMessage = 81;
} // namespace Midi

namespace Color
{
    // One LED colour as the device's LED-lighting message carries it: 7-bit components, so that
    // each is a legal SysEx data byte.
    struct Rgb
    {
        std::uint8_t r = 0;
        std::uint8_t g = 0;
        std::uint8_t b = 0;

        constexpr bool operator== (const Rgb& other) const noexcept
        {
            return r == other.r && g == other.g && b == other.b;
        }
        constexpr bool operator!= (const Rgb& other) const noexcept { return ! (*this == other); }
    };

    // The colour byte: hue in the upper four bits (0 = none, 1..11 from the hue table), brightness
    // level in the lower four (0 = unlit, 15 = full). A byte with hue 0 or level 0 is unlit.
    inline constexpr std::uint8_t off = 0x00;

    // Never produced by a renderer; the frame buffer marks a cell whose state on the device is
    // unknown with it. It converts to black.
    inline constexpr std::uint8_t invalid = 0xFF;

    // The unlit pad colour of the on-screen preview, ARGB.
    inline constexpr std::uint32_t unlitScreenArgb = 0xFF2A2A26;

    std::uint8_t make (std::uint8_t hue, std::uint8_t level) noexcept;
    std::uint8_t hueOf (std::uint8_t colour) noexcept;
    std::uint8_t levelOf (std::uint8_t colour) noexcept;

    // The full-brightness colour of a hue; black for hue 0 and for 12 and above.
    Rgb hueBase (std::uint8_t hue) noexcept;

    // The device colour of a colour byte: the hue's base scaled by level / 15, rounded to nearest.
    Rgb toRGB (std::uint8_t colour) noexcept;

    // Same hue, level scaled by numerator / denominator (truncated, clamped to 15). Unlit colours,
    // a numerator of 0 or less and a denominator of 0 or less give Color::off.
    std::uint8_t withBrightnessScaled (std::uint8_t colour, int numerator, int denominator) noexcept;

    // The colour the on-screen preview draws for a colour byte. Low levels are brightened with a
    // 0.6 power curve, so the preview reads well even where the LED is dim.
    juce::Colour toScreenColour (std::uint8_t colour) noexcept;
} // namespace Color

// The colours of one meter column: rowColors[0] is the loud end (the top cell of an upright meter),
// rowColors[7] the quiet end.
struct ColorScheme
{
    std::array<std::uint8_t, 8> rowColors {};
    std::uint8_t peakColor = Color::off;
    std::uint8_t offColor = Color::off;

    // Red at the loud end through orange, amber, yellow and yellow-green to green, all at full level.
    static constexpr ColorScheme classic() noexcept
    {
        return { { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F }, 0x1F, Color::off };
    }
};

// Programmer-mode LED indices. Pads are 10 * (8 - row) + col + 1 (81..88 on the top row, 11..18 on
// the bottom row); the top buttons are 91..98, the side buttons 89, 79, ..., 19.
// The address functions accept any value; callers check that a cell lies in 0..7 before using it.
struct XYLayout
{
    static std::uint8_t note (int row, int col) noexcept;
    static int rowOfNote (std::uint8_t note) noexcept;
    static int colOfNote (std::uint8_t note) noexcept;
    static std::uint8_t topButtonCC (int index) noexcept;
    static std::uint8_t rightButtonCC (int index) noexcept;
};

// The bytes of a SysEx message between F0 and F7. A fixed-capacity vector, so that building a
// message on the audio thread never allocates; the longest message the system builds (the surface
// fill) needs 406 bytes, and F0 + payload + F7 always fits a 512-byte queued message.
class Payload
{
public:
    static constexpr int capacity = 510;

    void clear() noexcept { count = 0; }

    // Bytes beyond the capacity are dropped; no message the system builds comes near it.
    void push_back (std::uint8_t byte) noexcept
    {
        if (count < capacity)
            bytes[(size_t) count++] = byte;
    }

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const std::uint8_t* data() const noexcept { return bytes.data(); }
    std::uint8_t operator[] (int index) const noexcept { return bytes[(size_t) index]; }

private:
    std::array<std::uint8_t, capacity> bytes {};
    int count = 0;
};

// Message builders.
juce::MidiMessage makeSysEx (const Payload& payload);

// Appends F0, the payload and F7 to a MIDI buffer as one event, without building a MidiMessage
// first. The buffer may grow; nothing else allocates.
void addSysEx (juce::MidiBuffer& buffer, const Payload& payload, int samplePosition);

// Clears the payload and starts an LED-lighting message: the header and the LED-lighting command.
void beginLedLighting (Payload& payload) noexcept;

// Appends one RGB LED entry: the lighting type, the LED and its colour.
void addRgbEntry (Payload& payload, std::uint8_t ledIndex, Color::Rgb colour) noexcept;

// F0 00 20 29 02 0D 0E <mode> F7: 1 selects programmer mode, 0 Live mode.
juce::MidiMessage progModeMessage (std::uint8_t mode);

// One LED-lighting message that sets all 64 pads, then the 8 top buttons, then the 8 side buttons
// to one colour: 80 entries, 408 bytes.
juce::MidiMessage surfaceFillMessage (Color::Rgb colour);

// Taking the device over: programmer mode, then all 80 LEDs black. The device then shows nothing
// of what any frame buffer sent it before. The first message alone switches the mode; a sender may
// hold the rest back until the device has left its boot state.
juce::MidiBuffer takeoverSequence();

// Handing the device back: all 80 LEDs black, then Live mode.
juce::MidiBuffer resetSequence();

} // namespace glow
