// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Log.h"

#include "app/AppLogger.h"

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
    return juce::FileLogger::getSystemLogFileFolder()
        .getChildFile (LogFile::folderName)
        .getChildFile (LogFile::fileName);
}

void trimLogFile (juce::int64 maxBytes)
{
    if (auto* logger = dynamic_cast<AppLogger*> (juce::Logger::getCurrentLogger()))
        logger->trim (maxBytes);
    else
        juce::FileLogger::trimFileSize (standaloneLogFile(), maxBytes);
}
