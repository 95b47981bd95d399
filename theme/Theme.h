// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace glow::theme
{
/** Turns a 32-bit ARGB value into a JUCE colour. The window's colours are written as such
    values so that code and tests compare them as the same numbers. */
inline juce::Colour c (uint32_t argb) noexcept { return juce::Colour (argb); }

/** The palette: warm paper, near-black ink, grey lines and one dark-green accent. */
inline constexpr uint32_t paper = 0xFFF5F3EE;    // window, field and menu background
inline constexpr uint32_t ink = 0xFF1A1A18;      // text, focused outlines, slider thumb, active marks
inline constexpr uint32_t mutedInk = 0xFF8A8A82; // secondary text, arrows, pressed-button outline
inline constexpr uint32_t rule = 0xFFD4D2C8;     // outlines, tracks, scroll thumb
inline constexpr uint32_t hover = 0xFFE8E6DE;    // highlighted menu item, hovered or pressed button
inline constexpr uint32_t accent = 0xFF1A6E4A;   // filled track, knob value arc, selection, tick
inline constexpr uint32_t knobFace = 0xFFEDE9E2; // the knob's dial

/** Outside the palette: the links' blue and the dark frame of the main window behind the panel.
    Pads, lit or not, take their colours from the device's colour model (Color::toScreenColour). */
inline constexpr uint32_t link = 0xFF4488EE;
inline constexpr uint32_t windowBackground = 0xFF0A0A0F;
} // namespace glow::theme
