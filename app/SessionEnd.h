// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace glow
{

// How the desktop session ends the application, handled like a close of its window:
//
// - SIGTERM and SIGHUP (logout, system shutdown, `kill`) ask for the quit that the close button
//   asks for. The handler only writes one byte into a pipe that the message loop watches, which is
//   async-signal-safe; the quit runs on the message thread. SIGINT stays with JUCE's own handler.
// - The loss of the X server's connection runs the shutdown that needs no window (the Launchpad,
//   the settings files, the log) and then ends the process with status 0 at once, from inside
//   Xlib's I/O error handler: nothing may touch X again, and Xlib would end the process with
//   status 1 after the handler returned.
//
// Linux only; elsewhere it does nothing. At most one exists at a time; it is created and destroyed
// on the message thread, after the window system has opened its connection. The handlers are the
// process's while it exists.
class SessionEnd
{
public:
    using Action = std::function<void()>;

    // requestQuit: the close button's quit. endWithoutDisplay: the shutdown that touches no
    // window; the process ends when it returns. Both run on the message thread.
    SessionEnd (Action requestQuit, Action endWithoutDisplay);
    ~SessionEnd();

private:
    void installSignalHandlers();
    void installXConnectionHandler();
    void receiveSignals();

    Action requestQuit;
    Action endWithoutDisplay;
    int pipeEnds[2] { -1, -1 };
    bool quitRequested = false;

    JUCE_DECLARE_NON_COPYABLE (SessionEnd)
};

} // namespace glow
