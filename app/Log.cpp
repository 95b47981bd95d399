// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Log.h"

#include "app/AppLogger.h"
#include "app/SettingsFolder.h"

namespace glow
{

juce::String logTimePrefix (const juce::Time& time)
{
    return juce::String::formatted ("%02d:%02d:%02d.%03d  ",
                                    time.getHours(),
                                    time.getMinutes(),
                                    time.getSeconds(),
                                    time.getMilliseconds());
}

void logT (const juce::String& message)
{
    juce::Logger::writeToLog (logTimePrefix (juce::Time::getCurrentTime()) + message);
}

juce::File standaloneLogFile()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE's log folder on Linux is ~/.config whatever $XDG_CONFIG_HOME says; the log belongs in
    // the settings folder, which follows it.
    return SettingsFolder::folder().getChildFile (LogFile::fileName);
#else
    return juce::FileLogger::getSystemLogFileFolder()
        .getChildFile (LogFile::folderName)
        .getChildFile (LogFile::fileName);
#endif
}

void trimLogFile (juce::int64 maxBytes)
{
    if (auto* logger = dynamic_cast<AppLogger*> (juce::Logger::getCurrentLogger()))
        logger->trim (maxBytes);
    else
        juce::FileLogger::trimFileSize (standaloneLogFile(), maxBytes);
}

} // namespace glow
