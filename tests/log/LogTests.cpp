// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/Log.h"
#include "settings/SettingsFolder.h"

#include <gtest/gtest.h>

using namespace glow;

// Pins the log line's time prefix, a fixed fourteen characters (the length LogCapture cuts off),
// and the log file's place.
TEST (Log, TimePrefixIsHoursMinutesSecondsMillisecondsThenTwoSpaces)
{
    struct Case
    {
        int hours, minutes, seconds, millis;
        const char* expected;
    };
    const Case cases[] = {
        { 9, 5, 3, 7, "09:05:03.007  " },
        { 23, 59, 59, 999, "23:59:59.999  " },
        { 0, 0, 0, 0, "00:00:00.000  " },
    };

    for (const auto& c : cases)
    {
        // Months count from zero, so 11 is December; the final true reads the fields as local
        // time.
        const juce::Time time (2026, 11, 15, c.hours, c.minutes, c.seconds, c.millis, true);
        EXPECT_EQ (logTimePrefix (time), juce::String (c.expected));
    }
}

#if JUCE_LINUX || JUCE_BSD // elsewhere the log is in the system's log folder, apart from the settings
TEST (Log, FileLivesBesideTheSettingsFiles)
{
    const auto file = standaloneLogFile();
    EXPECT_EQ (file.getFileName(), juce::String ("Glowstack Launchpad Mini MK3.log"));
    EXPECT_EQ (file.getParentDirectory(), SettingsFolder::folder());
    // juce::File expands the leading tilde to the home folder, so absolute paths are compared.
    EXPECT_EQ (file.getParentDirectory(), juce::File ("~/.config/Glowstack Launchpad Mini MK3"));
}
#endif
