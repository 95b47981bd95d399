// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Headless painting for the UI tests: components are laid out and painted into an image (no
// display needed), and pixels are compared with palette colours within a small tolerance that
// absorbs anti-aliasing rounding.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace glow::test
{
inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The pixel at (x, y) has the colour argb, each component within tolerance. */
inline testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, uint32_t argb, int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    const juce::Colour expected (argb);
    const auto near = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                       << actual.toDisplayString (true) << ", expected 0x"
                                       << expected.toDisplayString (true);
}

/** Counts the pixels whose colour (ignoring alpha) is within tolerance of rgb and that are at least
    half opaque. */
inline int countPixelsLike (const juce::Image& image, uint32_t rgb, int tolerance = 24)
{
    const juce::Colour expected (rgb);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() >= 128 && std::abs (p.getRed() - expected.getRed()) <= tolerance && std::abs (p.getGreen() - expected.getGreen()) <= tolerance && std::abs (p.getBlue() - expected.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

/** A left-button press at a point of the component, as JUCE would deliver it. */
inline juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             position,
                             now,
                             1,
                             false);
}

/** A click at a point of a panel, as the window delivers it: the release goes to the component
    that the panel finds at that point (its child there, or itself), in that component's
    coordinates. */
inline void clickAt (juce::Component& panel, juce::Point<float> position)
{
    auto* target = panel.getComponentAt (position);

    if (target == nullptr)
        return;

    const auto local = target->getLocalPoint (&panel, position);
    target->mouseUp (pressAt (*target, local));
}
} // namespace glow::test
