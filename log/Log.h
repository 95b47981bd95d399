// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace glow
{

// The application's log: one plain-text file that a person reads, one entry per line, each entry
// prefixed with the local time of day. Safe to call from any thread; the installed FileLogger
// serialises entries. Before a logger is installed (and after it is removed) entries go wherever
// JUCE sends log output without one.
void logT (const juce::String& message);

// The log's transition arrow and explanation dash. JUCE reads a plain char literal as Latin-1, so
// they are made from their UTF-8 bytes.
namespace LogText
{
    inline const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    inline const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");
} // namespace LogText

// "HH:MM:SS.mmm  " for the given local time: the prefix of every log entry.
juce::String logTimePrefix (const juce::Time& time);

namespace LogFile
{
    inline constexpr const char* folderName = "Glowstack Launchpad Mini MK3";
    inline constexpr const char* fileName = "Glowstack Launchpad Mini MK3.log";
    inline constexpr const char* welcomeMessage = "=== Glowstack Launchpad Mini MK3 started ===";
    inline constexpr juce::int64 maxInitialSizeBytes = 128 * 1024;
} // namespace LogFile

} // namespace glow
