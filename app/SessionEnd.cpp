// SPDX-License-Identifier: GPL-3.0-or-later

// The X window system's class and its symbols are declared only with the X headers, which JUCE
// includes for the translation units that ask for them; this must come before any JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/SessionEnd.h"

#include "log/Log.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#endif

namespace glow
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
    constexpr int signals[] = { SIGTERM, SIGHUP };

    // Read by the signal handler: a lock-free atomic is all it may touch.
    std::atomic<int> gWakeFd { -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    struct sigaction gPreviousActions[std::size (signals)];
    XIOErrorHandler gPreviousXHandler = nullptr;
    SessionEnd::Action* gEndWithoutDisplay = nullptr; // message thread
    std::atomic<bool> gEnding { false };

    extern "C" void onSessionSignal (int signalNumber)
    {
        const auto savedErrno = errno;
        const auto fd = gWakeFd.load();

        if (fd >= 0)
        {
            const auto byte = (unsigned char) signalNumber;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }

    const char* signalName (int signalNumber)
    {
        return signalNumber == SIGTERM ? "SIGTERM" : signalNumber == SIGHUP ? "SIGHUP"
                                                                            : "a signal";
    }

    void endWithoutDisplayAndExit()
    {
        if (! gEnding.exchange (true) && gEndWithoutDisplay != nullptr && *gEndWithoutDisplay)
            (*gEndWithoutDisplay)();

        std::_Exit (EXIT_SUCCESS);
    }

    // Xlib calls this on the thread whose call found the connection broken, and ends the process when
    // it returns. The message thread (where JUCE makes its X calls) shuts down and ends the process
    // here; another thread leaves the shutdown to the message thread and waits for the end.
    int onXConnectionLost (::Display*)
    {
        if (juce::MessageManager::existsAndIsCurrentThread() || gEnding.load())
            endWithoutDisplayAndExit();

        juce::MessageManager::callAsync (endWithoutDisplayAndExit);

        for (;;)
            ::pause();
    }
} // namespace

SessionEnd::SessionEnd (Action quit, Action endWithoutWindow)
    : requestQuit (std::move (quit))
    , endWithoutDisplay (std::move (endWithoutWindow))
{
    installSignalHandlers();
    installXConnectionHandler();
}

SessionEnd::~SessionEnd()
{
    if (gEndWithoutDisplay == &endWithoutDisplay)
    {
        juce::X11Symbols::getInstance()->xSetIOErrorHandler (gPreviousXHandler);
        gEndWithoutDisplay = nullptr;
    }

    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < std::size (signals); ++i)
        sigaction (signals[i], &gPreviousActions[i], nullptr);

    gWakeFd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}

void SessionEnd::installSignalHandlers()
{
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        pipeEnds[0] = pipeEnds[1] = -1;
        logT ("WARNING: cannot watch for SIGTERM and SIGHUP (" + juce::String (std::strerror (errno)) + ")");
        return;
    }

    gWakeFd = pipeEnds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int)
                                              { receiveSignals(); });

    struct sigaction action
    {
    };
    action.sa_handler = onSessionSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (signals); ++i)
        sigaction (signals[i], &action, &gPreviousActions[i]);
}

void SessionEnd::installXConnectionHandler()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    gEndWithoutDisplay = &endWithoutDisplay;
    gPreviousXHandler = juce::X11Symbols::getInstance()->xSetIOErrorHandler (onXConnectionLost);
}

// Message thread: the pipe is read empty; the first signal asks for the quit, later ones find it
// under way.
void SessionEnd::receiveSignals()
{
    unsigned char bytes[16];
    ssize_t count = 0;

    while ((count = ::read (pipeEnds[0], bytes, sizeof (bytes))) > 0)
    {
        if (quitRequested)
            continue;

        quitRequested = true;
        logT (juce::String ("Quit requested by ") + signalName (bytes[0]));

        if (requestQuit)
            requestQuit();
    }
}

#else
SessionEnd::SessionEnd (Action quit, Action endWithoutWindow)
    : requestQuit (std::move (quit))
    , endWithoutDisplay (std::move (endWithoutWindow))
{
    juce::ignoreUnused (pipeEnds, quitRequested);
}

SessionEnd::~SessionEnd() = default;
#endif

} // namespace glow
