// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/GoldenImage.h"

#include <cstdlib>

namespace glow::test
{
namespace
{
// Compares a rendered image with a stored PNG and explains any difference through a gtest result.
// matchesGolden finds the reference, and in update mode it writes the image there and returns
// before anything is compared. Otherwise the sizes must agree first, then differenceImage counts
// the pixels that are off and paints a picture of them. A failure leaves PNG files in the failure
// folder, and a later pass under the same name removes them.
juce::File referenceFolder()
{
    return juce::File (GLOWSTACK_GOLDEN_DIR).getChildFile ("juce" + juce::String (JUCE_MAJOR_VERSION));
}

juce::File failureFolder() { return juce::File (GLOWSTACK_GOLDEN_FAILURE_DIR); }

bool updating()
{
    // Read anew for each comparison. Only the exact value "1" turns updating on, so "0", "true" or
    // an unset variable all compare.
    const auto* value = std::getenv ("GLOWSTACK_UPDATE_GOLDEN");
    return value != nullptr && juce::String (value) == "1";
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end, so without this delete the new PNG
    // would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    // The largest difference counts, not the sum: colours that differ by 3 in red and 10 in blue
    // are 10 apart.
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

/** Mismatching pixels in red, the rest a faded copy of the reference so that the place shows. */
juce::Image differenceImage (const juce::Image& expected, const juce::Image& actual, int tolerance, int& mismatches)
{
    juce::Image diff (juce::Image::ARGB, expected.getWidth(), expected.getHeight(), true);
    mismatches = 0;

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto want = expected.getPixelAt (x, y);
            // The limit itself still passes: with a tolerance of 8, a distance of 8 matches and 9
            // is a mismatch.
            if (channelDistance (want, actual.getPixelAt (x, y)) > tolerance)
            {
                ++mismatches;
                diff.setPixelAt (x, y, juce::Colours::red);
            }
            else
            {
                // A quarter of the reference over white, forced opaque: a black pixel becomes a
                // light grey of about 191, which leaves red to stand out.
                diff.setPixelAt (x, y, juce::Colours::white.interpolatedWith (want.withAlpha (1.0f), 0.25f));
            }
        }

    return diff;
}
} // namespace

testing::AssertionResult matchesGolden (const juce::Image& actual, const juce::String& name, int tolerance)
{
    const auto reference = referenceFolder().getChildFile (name + ".png");

    if (updating())
    {
        if (! writePng (actual, reference))
            return testing::AssertionFailure() << "could not write " << reference.getFullPathName();
        return testing::AssertionSuccess() << "rewrote " << reference.getFullPathName();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    // A file that is absent and one that cannot be decoded both give an invalid image and end
    // here.
    if (! expected.isValid())
        return testing::AssertionFailure() << "no reference image " << reference.getFullPathName()
                                           << " (scripts/update-golden writes the references)";

    const auto actualFile = failureFolder().getChildFile (name + ".actual.png");
    const auto diffFile = failureFolder().getChildFile (name + ".diff.png");

    // Must come before differenceImage, which walks the reference's width and height only and
    // would not look at the extra area of a larger rendering.
    if (expected.getBounds() != actual.getBounds())
    {
        writePng (actual, actualFile);
        return testing::AssertionFailure() << name << " is " << actual.getWidth() << " x " << actual.getHeight()
                                           << ", its reference " << expected.getWidth() << " x " << expected.getHeight()
                                           << "; rendered: " << actualFile.getFullPathName();
    }

    int mismatches = 0;
    const auto diff = differenceImage (expected, actual, tolerance, mismatches);
    if (mismatches == 0)
    {
        actualFile.deleteFile();
        diffFile.deleteFile();
        return testing::AssertionSuccess();
    }

    writePng (actual, actualFile);
    writePng (diff, diffFile);
    return testing::AssertionFailure() << name << ": " << mismatches << " pixels differ from "
                                       << reference.getFullPathName() << " by more than " << tolerance
                                       << " in a channel; rendered: " << actualFile.getFullPathName()
                                       << ", difference: " << diffFile.getFullPathName();
}
} // namespace glow::test
