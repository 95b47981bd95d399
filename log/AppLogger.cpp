// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/AppLogger.h"

#include "log/Log.h"

namespace glow
{

namespace
{
    // The logger that is alive, if any (the application makes one), and the lock that keeps it
    // alive while a trim uses it. Entries and trims of the file share it.
    juce::CriticalSection gLoggerLock;
    AppLogger* gLogger = nullptr;
} // namespace

AppLogger::AppLogger (const juce::File& file)
    : FileLogger (file, LogFile::welcomeMessage, LogFile::maxInitialSizeBytes)
{
    const juce::ScopedLock lock (gLoggerLock);
    gLogger = this;
}

AppLogger::~AppLogger()
{
    const juce::ScopedLock lock (gLoggerLock);

    if (gLogger == this)
        gLogger = nullptr;
}

void AppLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock lock (gLoggerLock);
    FileLogger::logMessage (message);
}

void AppLogger::trim (juce::int64 maxBytes)
{
    const juce::ScopedLock lock (gLoggerLock);
    trimFileSize (getLogFile(), maxBytes);
}

void trimLogFile (const juce::File& file, juce::int64 maxBytes)
{
    const juce::ScopedLock lock (gLoggerLock);

    if (gLogger != nullptr && gLogger->getLogFile() == file)
        gLogger->trim (maxBytes); // the lock is re-entrant
    else
        juce::FileLogger::trimFileSize (file, maxBytes);
}

} // namespace glow
