// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <ctime>

namespace glow
{

// SIGINT and SIGTERM, blocked in every thread (those started later inherit the mask), so that they
// arrive only where stopSignalWithin asks for them. Call it before any thread starts.
inline sigset_t blockStopSignals()
{
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);
    return signals;
}

// True when SIGINT or SIGTERM came within this many milliseconds.
inline bool stopSignalWithin (const sigset_t& signals, long milliseconds)
{
    const timespec wait { milliseconds / 1000, (milliseconds % 1000) * 1'000'000 };
    return sigtimedwait (&signals, nullptr, &wait) > 0;
}

} // namespace glow
