// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A logger for the window tests: it keeps every log entry without its time-of-day prefix, from
// whichever thread (the DAW port's input thread writes PROBE lines).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <vector>

namespace juce
{
// Shows log lines readably in failure messages.
inline void PrintTo (const StringArray& lines, std::ostream* out)
{
    *out << "[" << lines.joinIntoString ("] [").toStdString() << "]";
}
} // namespace juce

namespace glow::test
{
class LogCapture : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        lines.add (message.substring (14));
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto taken = lines;
        lines.clear();
        return taken;
    }

private:
    std::mutex lock;
    juce::StringArray lines;
};

// The log has a line containing the text: what a test checks of a line it does not own whole
// (the wording around a name or a count may change without the test being wrong).
inline ::testing::AssertionResult hasLineContaining (const juce::StringArray& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.contains (text))
            return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "no line contains \"" << text << "\" in [" << lines.joinIntoString ("] [") << "]";
}

// The log has lines containing the fragments in this order, each in a line of its own after the
// line of the one before (other lines may come between): what a test checks of a sequence of
// events without owning the wording of each line.
inline ::testing::AssertionResult hasLinesInOrder (const juce::StringArray& lines, const std::vector<juce::String>& fragments)
{
    int next = 0;

    for (const auto& fragment : fragments)
    {
        while (next < lines.size() && ! lines[next].contains (fragment))
            ++next;

        if (next == lines.size())
            return ::testing::AssertionFailure() << "no line contains \"" << fragment << "\" in order in [" << lines.joinIntoString ("] [") << "]";

        ++next;
    }

    return ::testing::AssertionSuccess();
}

// How many lines contain the text.
inline int countLinesContaining (const juce::StringArray& lines, const juce::String& text)
{
    int count = 0;

    for (const auto& line : lines)
        if (line.contains (text))
            ++count;

    return count;
}
} // namespace glow::test
