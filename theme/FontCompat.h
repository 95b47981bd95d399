// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/*  The few font and text calls whose portable form differs between JUCE 7 and JUCE 8. JUCE 8
    deprecates the Font constructors of JUCE 7 in favour of FontOptions and takes font data as a
    span; JUCE 7 has neither. JUCE 7 lays a line of mixed font sizes out differently (see
    layoutText). Everything else (kerning, heights, glyph layout) is written the same on both.

    JUCE 8's FontOptions default to its new "portable" metrics, which set text smaller than JUCE 7
    does at the same height; the legacy metrics keep one look on both versions.
*/
namespace glow::fontcompat
{
/** Creates a typeface from the bytes of a TTF or OTF file. Only for bytes known to be a font:
    JUCE 7's FreeType back end does not survive bytes it cannot read. */
inline juce::Typeface::Ptr typefaceFromData (const void* data, size_t numBytes)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Typeface::createSystemTypefaceFor (
        juce::Span<const std::byte> (static_cast<const std::byte*> (data), numBytes));
#else
    return juce::Typeface::createSystemTypefaceFor (data, numBytes);
#endif
}

/** The font of a loaded typeface at a height in pixels. */
inline juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typeface)
                           .withHeight (height)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (typeface).withHeight (height);
#endif
}

/** JUCE's default font: the default sans-serif at the default height. */
inline juce::Font defaultFont()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions().withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font();
#endif
}

/** A font of the system by family name; styleFlags are juce::Font::FontStyleFlags. */
inline juce::Font systemFont (const juce::String& family, float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (family, height, styleFlags)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (family, height, styleFlags);
#endif
}
/** Lays an attributed text out in lines of the given width, every run of a line on the line's one
    baseline, as JUCE 8 sets it. JUCE 7 hangs each run from the top of its line instead, so that
    text in a smaller font floats above the baseline of the larger text beside it; its runs are
    lowered here to the baseline of the line's tallest run. */
inline juce::TextLayout layoutText (const juce::AttributedString& text, float width)
{
    juce::TextLayout layout;
    layout.createLayout (text, width);
#if JUCE_MAJOR_VERSION < 8
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        auto& line = layout.getLine (i);

        for (auto* run : line.runs)
        {
            const auto drop = line.ascent - run->font.getAscent();

            for (auto& glyph : run->glyphs)
                glyph.anchor.y += drop;
        }
    }
#endif
    return layout;
}
} // namespace glow::fontcompat
