// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace glow
{

// Where the two settings files (".settings" and ".mcu") live, and the move of files that an
// earlier build left elsewhere.
//
// On Linux the settings files and the log share one folder, "Glowstack Launchpad Mini MK3" in the
// XDG configuration home ($XDG_CONFIG_HOME when it holds an absolute path, else ~/.config). Builds
// before that kept the settings files in the hidden home folder "~/.Glowstack Launchpad Mini MK3",
// and the log in JUCE's log folder, which is ~/.config whatever $XDG_CONFIG_HOME says.
// On macOS and Windows the settings files stay where JUCE's PropertiesFile puts them (directly in
// "Application Support" on macOS) and nothing is ever moved.
//
// Message thread, before the settings files are opened.
class SettingsFolder
{
public:
    static constexpr const char* name = "Glowstack Launchpad Mini MK3";

    // JUCE's options for the settings file with the given suffix, with the file they name.
    static juce::PropertiesFile::Options options (const char* suffix);
    static juce::File file (const char* suffix);

    // The configuration home of the XDG base directories: $XDG_CONFIG_HOME when set to an absolute
    // path, else ~/.config. Only meaningful on Linux.
    static juce::File xdgConfigHome();

    // Linux: the folder of the settings files and the log; the one earlier builds used.
    static juce::File folder();
    static juce::File legacyFolder();

    // Linux: the log file of the builds that kept their settings in legacyFolder().
    static juce::File legacyLogFile();

    // Moves the settings files from legacyFolder() into folder() when folder() holds none of them,
    // and logs one line when anything was to be moved. With them goes the log those builds wrote,
    // when it is not already the log file of this one (another line). Does nothing on macOS and
    // Windows.
    static void moveLegacyFiles();

    // The move itself, between any two folders: when `to` holds neither settings file, each one
    // found in `from` is moved there; a file already in `to` is never replaced, and `from` is
    // removed once it is empty. Returns the line to log, empty when there was nothing to move.
    static juce::String moveSettingsFiles (const juce::File& from, const juce::File& to);

    // The move of a log file: `from`'s lines go before whatever `to` holds already (the logger may
    // have opened it), `from` is removed, and so is its folder once empty. Nothing happens when
    // `from` is missing or is `to` under another name (a link). Returns the line to log, empty when
    // there was nothing to move. Only safe while no other thread writes the log (at start-up).
    static juce::String moveLogFile (const juce::File& from, const juce::File& to);

    static constexpr const char* suffixes[] = { ".settings", ".mcu" };
};

// The file the application's logger writes: in the settings folder on Linux, in JUCE's log folder
// elsewhere.
juce::File standaloneLogFile();

} // namespace glow
