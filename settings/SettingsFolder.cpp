// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFolder.h"

#include "log/Log.h"

#include <cstdlib>
#include <filesystem>

namespace glow
{

namespace
{
    // Works out where the settings files and the log live on each platform and, on Linux and BSD,
    // brings over what an earlier build left elsewhere. moveLegacyFiles() drives the move: it
    // hands both folders to moveSettingsFiles(), and only when that returns a line does it go on
    // to moveLogFile(). Both movers report through the string they return, empty when there was
    // nothing to do, and leave logging to the caller. No state is kept between calls; what is on
    // disk decides each time.
    const juce::String& arrow = LogText::arrow;
    const juce::String& dash = LogText::dash;

    // file(), holdsSettings() and moveSettingsFiles() all build names here, so they agree on which
    // files count as settings.
    juce::String fileName (const char* suffix)
    {
        return juce::String (SettingsFolder::name) + suffix;
    }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        // This overload does not throw: if the paths cannot be compared, for instance because `to`
        // does not exist yet, the answer is false and the files count as different.
        std::error_code error;
        return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
    }

    // The log file in JUCE's own log folder: the log's home outside Linux, and where the builds
    // before the XDG folder kept it on Linux.
    juce::File logFileInJuceLogFolder()
    {
        return juce::FileLogger::getSystemLogFileFolder()
            .getChildFile (LogFile::folderName)
            .getChildFile (LogFile::fileName);
    }

    bool holdsSettings (const juce::File& folder)
    {
        for (auto* suffix : SettingsFolder::suffixes)
            if (folder.getChildFile (fileName (suffix)).exists())
                return true;

        return false;
    }
} // namespace

juce::PropertiesFile::Options SettingsFolder::options (const char* suffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.filenameSuffix = suffix;
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

juce::File SettingsFolder::file (const char* suffix)
{
#if JUCE_LINUX || JUCE_BSD
    // This path does not come from options(), whose JUCE default knows nothing of the XDG folder.
    return folder().getChildFile (fileName (suffix));
#else
    return options (suffix).getDefaultFile();
#endif
}

juce::File SettingsFolder::xdgConfigHome()
{
    // A relative XDG_CONFIG_HOME is not a configuration home: it counts as unset.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"))
        if (juce::File::isAbsolutePath (configHome))
            return juce::File (juce::CharPointer_UTF8 (configHome));

    return juce::File ("~/.config");
}

juce::File SettingsFolder::folder()
{
    return xdgConfigHome().getChildFile (name);
}

juce::File standaloneLogFile()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE's log folder on Linux is ~/.config whatever $XDG_CONFIG_HOME says; the log belongs in
    // the settings folder, which follows it.
    return SettingsFolder::folder().getChildFile (LogFile::fileName);
#else
    return logFileInJuceLogFolder();
#endif
}

juce::File SettingsFolder::legacyFolder()
{
    return juce::File ("~").getChildFile ("." + juce::String (name));
}

juce::File SettingsFolder::legacyLogFile()
{
    return logFileInJuceLogFolder();
}

void SettingsFolder::moveLegacyFiles()
{
#if JUCE_LINUX || JUCE_BSD
    const auto line = moveSettingsFiles (legacyFolder(), folder());

    // A warning is a line too, so the log move is tried even after a failed settings move.
    if (line.isEmpty())
        return;

    logT (line);

    // With $XDG_CONFIG_HOME elsewhere than ~/.config, the earlier build's log is not this one's.
    const auto logLine = moveLogFile (legacyLogFile(), standaloneLogFile());

    if (logLine.isNotEmpty())
        logT (logLine);
#endif
}

juce::String SettingsFolder::moveSettingsFiles (const juce::File& from, const juce::File& to)
{
    // One settings file in `to` is enough to stop the move: if it holds only ".mcu", a ".settings"
    // in `from` stays where it is.
    if (holdsSettings (to) || ! holdsSettings (from))
        return {};

    const auto transition = from.getFullPathName() + " " + arrow + " " + to.getFullPathName();

    if (! to.createDirectory().wasOk())
        return "WARNING: settings of an earlier version not moved " + transition + " " + dash + " cannot create the folder";

    // `to` holds neither file, so no move below replaces one.
    juce::StringArray failed;

    for (auto* suffix : suffixes)
    {
        const auto source = from.getChildFile (fileName (suffix));

        // A missing source is no failure, and one failed move does not keep the other file from
        // being tried.
        if (source.exists() && ! source.moveFileTo (to.getChildFile (fileName (suffix))))
            failed.add (source.getFileName());
    }

    if (! failed.isEmpty())
        return "WARNING: settings of an earlier version not moved " + transition + " " + dash + " failed: " + failed.joinIntoString (", ");

    // Only an empty folder goes; anything else a user keeps there stays.
    if (from.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        from.deleteFile();

    return "NOTE: settings of an earlier version moved " + transition;
}

juce::String SettingsFolder::moveLogFile (const juce::File& from, const juce::File& to)
{
    // Without the sameFile() check, a log reached through a link would be joined to itself and
    // then deleted.
    if (! from.existsAsFile() || sameFile (from, to))
        return {};

    const auto transition = from.getFullPathName() + " " + arrow + " " + to.getFullPathName();

    if (! to.getParentDirectory().createDirectory().wasOk())
        return "WARNING: log of an earlier version not moved " + transition + " " + dash + " cannot create the folder";

    juce::MemoryBlock lines;
    juce::MemoryBlock current;

    // Both files are read before anything is written, so a failed read leaves them as they were.
    if (! from.loadFileAsData (lines) || (to.existsAsFile() && ! to.loadFileAsData (current)))
        return "WARNING: log of an earlier version not moved " + transition + " " + dash + " cannot read it";

    // Older lines come first: 300 bytes from `from` and 40 from `to` make 340. Without a file at
    // `to`, `current` is empty and adds nothing.
    lines.append (current.getData(), current.getSize());

    if (! to.replaceWithData (lines.getData(), lines.getSize()))
        return "WARNING: log of an earlier version not moved " + transition + " " + dash + " cannot write it";

    // The old log goes only after the joined one has been written; the returns above all keep it.
    from.deleteFile();

    const auto fromFolder = from.getParentDirectory();

    if (fromFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        fromFolder.deleteFile();

    return "NOTE: log of an earlier version moved " + transition;
}

} // namespace glow
