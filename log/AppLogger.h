// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace glow
{

// The application's file logger: JUCE's FileLogger with the application's banner and initial cut,
// whose entries and trims exclude each other. A trim rewrites the file; without the shared lock an
// entry written by another thread during the copy would be lost.
class AppLogger : public juce::FileLogger
{
public:
    explicit AppLogger (const juce::File& file);
    ~AppLogger() override;

    void logMessage (const juce::String& message) override;

    // Cuts the file to its last maxBytes bytes, starting at a line break.
    void trim (juce::int64 maxBytes);
};

// Cuts a log file to its last maxBytes bytes, starting at a line break. While an AppLogger writes
// that file the cut goes through it, so no line written meanwhile is lost. Any thread.
void trimLogFile (const juce::File& file, juce::int64 maxBytes);

} // namespace glow
