// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LaunchpadProtocol.h"

#include <algorithm>
#include <cmath>

namespace glow
{

namespace
{
    constexpr std::uint8_t sysExStart = 0xF0;
    constexpr std::uint8_t sysExEnd = 0xF7;
    constexpr int levelMax = 15;

    // Full-brightness colour of each hue; index 0 and 12..15 are black.
    constexpr std::array<Color::Rgb, 16> hueTable { {
        { 0, 0, 0 },
        { 127, 0, 0 },     // red
        { 127, 28, 0 },    // red-orange
        { 127, 55, 0 },    // orange
        { 127, 85, 0 },    // amber
        { 124, 124, 0 },   // yellow
        { 68, 127, 0 },    // yellow-green
        { 0, 127, 0 },     // green
        { 0, 127, 110 },   // teal
        { 0, 0, 127 },     // blue
        { 127, 0, 88 },    // magenta
        { 127, 127, 127 }, // white
        { 0, 0, 0 },
        { 0, 0, 0 },
        { 0, 0, 0 },
        { 0, 0, 0 },
    } };

    // Level 0 of any hue and all levels of hue 0 are unlit, so the bytes 1 to 15 are dark although
    // they aren't zero. Hues 12 to 15 pass as lit here and get their black from the table.
    bool isUnlit (std::uint8_t colour) noexcept
    {
        return Color::hueOf (colour) == 0 || Color::levelOf (colour) == 0;
    }

    // base * level / 15, rounded to nearest in integer arithmetic.
    std::uint8_t scaleComponent (std::uint8_t base, int level) noexcept
    {
        // Adding 7, half of 15 rounded down, does the rounding: 127 at level 8 gives (1016 + 7) /
        // 15 = 68, where plain division would give 67. Level 15 returns the base unchanged, so
        // components stay within 0..127.
        return (std::uint8_t) ((base * level + 7) / levelMax);
    }

    std::uint8_t screenComponent (std::uint8_t base, float brightness) noexcept
    {
        const auto unit = std::clamp ((float) base / 127.0f * brightness, 0.0f, 1.0f);
        return (std::uint8_t) std::lround (255.0f * unit);
    }
} // namespace

//==============================================================================
std::uint8_t Color::make (std::uint8_t hue, std::uint8_t level) noexcept
{
    // The hue goes into the high four bits and the level into the low four: hue 5 at level 8 is
    // 88. A level of 16 wraps to 0, and a hue must be at most 15 to fit the byte.
    return (std::uint8_t) (hue * 16 + (level % 16));
}

std::uint8_t Color::hueOf (std::uint8_t colour) noexcept
{
    return (std::uint8_t) (colour / 16);
}

std::uint8_t Color::levelOf (std::uint8_t colour) noexcept
{
    return (std::uint8_t) (colour % 16);
}

Color::Rgb Color::hueBase (std::uint8_t hue) noexcept
{
    return hue < hueTable.size() ? hueTable[hue] : Rgb {};
}

Color::Rgb Color::toRGB (std::uint8_t colour) noexcept
{
    if (isUnlit (colour))
        return {};

    const auto base = hueBase (hueOf (colour));
    const int level = levelOf (colour);
    return { scaleComponent (base.r, level), scaleComponent (base.g, level), scaleComponent (base.b, level) };
}

std::uint8_t Color::withBrightnessScaled (std::uint8_t colour, int numerator, int denominator) noexcept
{
    if (isUnlit (colour) || numerator <= 0 || denominator <= 0)
        return off;

    // 64-bit so that no numerator can overflow the product.
    const auto scaled = (long long) levelOf (colour) * numerator / denominator;

    // The division rounds down, so a dim colour can go out altogether: level 1 scaled by 8/15 is
    // 0.
    if (scaled <= 0)
        return off;

    // The cap matters when the numerator exceeds the denominator: level 10 scaled by 30/15 is 20,
    // which make() would wrap to the dimmer level 4 instead of showing 15.
    return make (hueOf (colour), (std::uint8_t) std::min<long long> (scaled, levelMax));
}

juce::Colour Color::toScreenColour (std::uint8_t colour) noexcept
{
    if (isUnlit (colour))
        return juce::Colour (unlitScreenArgb);

    // The exponent below 1 lifts the low levels on screen: level 8 is drawn at about 0.69 of full
    // brightness instead of 0.53.
    const auto brightness = std::pow ((float) levelOf (colour) / (float) levelMax, 0.6f);
    const auto base = hueBase (hueOf (colour));
    return juce::Colour (screenComponent (base.r, brightness),
                         screenComponent (base.g, brightness),
                         screenComponent (base.b, brightness));
}

//==============================================================================
std::uint8_t XYLayout::note (int row, int col) noexcept
{
    // Row 0 is the top row and has the highest notes: row 0, column 0 is 81, and row 7, column 7
    // is 18.
    return (std::uint8_t) (10 * (8 - row) + (col + 1));
}

int XYLayout::rowOfNote (std::uint8_t note) noexcept
{
    // Undoes note() for the 64 pads. Other numbers give a row or column outside 0..7: 91 gives row
    // -1, and 19 gives column 8.
    return 8 - note / 10;
}

int XYLayout::colOfNote (std::uint8_t note) noexcept
{
    return note % 10 - 1;
}

std::uint8_t XYLayout::topButtonCC (int index) noexcept
{
    return (std::uint8_t) (91 + index);
}

std::uint8_t XYLayout::rightButtonCC (int index) noexcept
{
    // Numbered like a ninth column of the pad grid, from 89 at the top down to 19.
    return (std::uint8_t) (10 * (8 - index) + 9);
}

//==============================================================================
juce::MidiMessage makeSysEx (const Payload& payload)
{
    // JUCE adds the start and end bytes itself, so the payload holds only what lies between them.
    return juce::MidiMessage::createSysExMessage (payload.data(), payload.size());
}

void addSysEx (juce::MidiBuffer& buffer, const Payload& payload, int samplePosition)
{
    // Two bytes more than the payload can hold, for the start and end bytes that addEvent, unlike
    // createSysExMessage, expects in the data. Built on the stack; the buffer copies the bytes.
    std::array<std::uint8_t, Payload::capacity + 2> message;
    message[0] = sysExStart;
    std::copy (payload.data(), payload.data() + payload.size(), message.begin() + 1);
    message[(size_t) payload.size() + 1] = sysExEnd;
    buffer.addEvent (message.data(), payload.size() + 2, samplePosition);
}

void beginLedLighting (Payload& payload) noexcept
{
    // Cleared first, so one payload can be used again for message after message.
    payload.clear();

    for (auto byte : Midi::sysExHeader)
        payload.push_back (byte);

    payload.push_back (Midi::cmdLedLighting);
}

void addRgbEntry (Payload& payload, std::uint8_t ledIndex, Color::Rgb colour) noexcept
{
    // Five bytes per LED. The components must be at most 127, as SysEx data bytes are; toRGB keeps
    // to that.
    payload.push_back (Midi::lightRgb);
    payload.push_back (ledIndex);
    payload.push_back (colour.r);
    payload.push_back (colour.g);
    payload.push_back (colour.b);
}

juce::MidiMessage progModeMessage (std::uint8_t mode)
{
    Payload payload;

    for (auto byte : Midi::sysExHeader)
        payload.push_back (byte);

    payload.push_back (Midi::cmdProgLiveMode);
    payload.push_back (mode);
    return makeSysEx (payload);
}

juce::MidiMessage surfaceFillMessage (Color::Rgb colour)
{
    // Holds 64 pads and 16 buttons in one message: 80 entries, 400 bytes after the header and
    // command.
    Payload payload;
    beginLedLighting (payload);

    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            addRgbEntry (payload, XYLayout::note (row, col), colour);

    for (int i = 0; i < 8; ++i)
        addRgbEntry (payload, XYLayout::topButtonCC (i), colour);

    for (int i = 0; i < 8; ++i)
        addRgbEntry (payload, XYLayout::rightButtonCC (i), colour);

    return makeSysEx (payload);
}

//==============================================================================
juce::MidiBuffer takeoverSequence()
{
    juce::MidiBuffer sequence;
    // Both events sit at sample 0, where a MidiBuffer keeps the order of adding: the mode is
    // switched before the surface is blacked out.
    sequence.addEvent (progModeMessage (Midi::programmerMode), 0);
    sequence.addEvent (surfaceFillMessage ({}), 0);
    return sequence;
}

juce::MidiBuffer resetSequence()
{
    juce::MidiBuffer sequence;
    // The reverse of the takeover: the surface goes black while programmer mode still holds, and
    // live mode comes last.
    sequence.addEvent (surfaceFillMessage ({}), 0);
    sequence.addEvent (progModeMessage (Midi::liveMode), 0);
    return sequence;
}

} // namespace glow
