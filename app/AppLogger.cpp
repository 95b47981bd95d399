// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppLogger.h"

#include "app/Log.h"

namespace glow
{

// Writes the application's log and shortens its file on request; both take the same lock, so a
// trim cannot cut the file while a message is being written.
AppLogger::AppLogger()
    : FileLogger (standaloneLogFile(), LogFile::welcomeMessage, LogFile::maxInitialSizeBytes)
{
}

void AppLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock lock (fileLock);
    FileLogger::logMessage (message);
}

void AppLogger::trim (juce::int64 maxBytes)
{
    const juce::ScopedLock lock (fileLock);
    trimFileSize (getLogFile(), maxBytes);
}

} // namespace glow
