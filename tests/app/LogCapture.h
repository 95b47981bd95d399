// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A logger for the window tests: it keeps every log entry without its time-of-day prefix, from
// whichever thread (the DAW port's input thread writes PROBE lines).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <ostream>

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

// Whether a line contains the text: tests say what a line must carry, so that a reworded line
// breaks only the tests about it.
inline bool hasLine (const juce::StringArray& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.contains (text))
            return true;

    return false;
}

inline juce::StringArray linesOf (std::initializer_list<juce::String> items)
{
    juce::StringArray result;
    for (const auto& item : items)
        result.add (item);
    return result;
}

// The log has a line containing the text: what a test checks of a line it does not own whole
// (the wording around a name or a count may change without the test being wrong).
inline ::testing::AssertionResult hasLineContaining (const juce::StringArray& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.contains (text))
            return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "no line contains \"" << text << "\" in [" << lines.joinIntoString ("] [") << "]";
}
} // namespace glow::test
