// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reference images of whole panels. Each state of the UI worth guarding is rendered headlessly
// and compared, pixel by pixel within a small per-channel tolerance for anti-aliasing, with a PNG
// kept in tests/ui/golden/juce<major>/ (fonts and rasterising differ between JUCE versions, so
// each major version has its own set).
//
// On a mismatch the rendered image and a difference image (mismatching pixels in red over a faded
// copy of the reference) are written to the build's golden-failures folder and named in the
// failure. With GLOWSTACK_UPDATE_GOLDEN=1 in the environment the references are rewritten
// instead (scripts/update-golden).

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace glow::test
{
/** The reference image `name`.png for the JUCE major version this build uses. */
testing::AssertionResult matchesGolden (const juce::Image& actual, const juce::String& name, int tolerance = 8);
} // namespace glow::test
