// SPDX-License-Identifier: GPL-3.0-or-later
#include "theme/LookAndFeel_Tarnwell.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Pairs the key a resource is looked up by with the name of its source file. The key drops the
// hyphen and turns the dot into an underscore, so "DMMono-Light.ttf" is found as
// "DMMonoLight_ttf".
struct Resource
{
    const char* name;
    const char* originalFilename;
};

// The resource table, in its order.
const Resource resources[] = {
    { "Logo_200_png", "Logo_200.png" },
    { "LICENSE_txt", "LICENSE.txt" },
    { "DMMonoLight_ttf", "DMMono-Light.ttf" },
    { "DMMonoRegular_ttf", "DMMono-Regular.ttf" },
    { "InterMedium_ttf", "Inter-Medium.ttf" },
    { "InterRegular_ttf", "Inter-Regular.ttf" },
};

// Decodes a resource as UTF-8, taking its length from the size the lookup writes rather than from
// a terminating null.
juce::String textOf (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    return juce::String::fromUTF8 (data, size);
}
} // namespace

TEST (BinaryData, HoldsTheSixResourcesInTableOrder)
{
    // Must stop the test on a mismatch: the loop below indexes resources by this count, so a
    // seventh entry would read past the local array.
    ASSERT_EQ (BinaryData::namedResourceListSize, 6);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources[i].originalFilename);
    }
}

TEST (BinaryData, FindsEachResourceByNameWithItsBytesAndOriginalFilename)
{
    for (const auto& resource : resources)
    {
        // Starts at -1 so that a lookup which finds data but never writes the size fails the check
        // below.
        int size = -1;
        const char* data = BinaryData::getNamedResource (resource.name, size);
        EXPECT_NE (data, nullptr) << resource.name;
        EXPECT_GT (size, 0) << resource.name;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resource.name), resource.originalFilename);
    }
}

TEST (BinaryData, UnknownNamesFindNothing)
{
    // Near misses that show matching is exact: a trailing space, a lower-case first letter, the
    // original filename, an empty name and a key without its suffix.
    for (const char* name : { "InterRegular_ttf ", "interRegular_ttf", "Inter-Regular.ttf", "", "LICENSE" })
    {
        // Non-zero on purpose, so the 0 expected below can only come from the failed lookup
        // resetting it.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << '"' << name << '"';
        EXPECT_EQ (size, 0) << '"' << name << '"';
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr) << '"' << name << '"';
    }

    // A null name has to behave like an unknown one, including the reset of size.
    int size = 123;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BinaryData, LogoIsA169By200ImageWithAlpha)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("Logo_200_png", size);
    const auto logo = juce::ImageFileFormat::loadFrom (data, (size_t) size);

    // An image that failed to decode has no meaningful dimensions, so the test ends here.
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 169);
    EXPECT_EQ (logo.getHeight(), 200);
    EXPECT_TRUE (logo.hasAlphaChannel());
}

TEST (BinaryData, LicenceNamesTheProductAndItsTerms)
{
    const auto licence = textOf ("LICENSE_txt");

    // Only the text before the first newline is kept, so the name must open the first line, not
    // merely appear somewhere.
    EXPECT_TRUE (licence.upToFirstOccurrenceOf ("\n", false, false).startsWith ("Glowstack"));
    EXPECT_TRUE (licence.contains ("the Glowstack developers"));
    EXPECT_TRUE (licence.contains ("GPL-3.0-or-later"));
    EXPECT_TRUE (licence.contains ("JUCE"));
}

TEST (BinaryData, FontResourcesHoldTheFacesTheirNamesSay)
{
    struct Case
    {
        const char* resource;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        { "InterRegular_ttf", "Inter", "Regular" },
        { "InterMedium_ttf", "Inter", "Medium" },
        { "DMMonoLight_ttf", "DM Mono", "Light" },
        { "DMMonoRegular_ttf", "DM Mono", "Regular" },
    };

    for (const auto& c : cases)
    {
        const auto typeface = glow::LookAndFeel_Tarnwell::loadTypeface (c.resource, BinaryData::getNamedResource);
        // The lines below dereference the typeface, so a failed load ends the test and leaves
        // later cases unchecked.
        ASSERT_NE (typeface, nullptr) << c.resource;
        EXPECT_EQ (typeface->getName(), c.family) << c.resource;
        // The two Inter cases share a family, as do the two DM Mono ones, so only the style
        // reveals files swapped within a pair.
        EXPECT_EQ (typeface->getStyle(), c.style) << c.resource;
    }
}
