// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/PrivateXServer.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
 #include <dlfcn.h>
 #include <fcntl.h>
 #include <poll.h>
 #include <signal.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

namespace glow::test
{

namespace
{
std::string gWhyNoDisplay;

#if defined(__linux__)
// A bare X server lacks the atoms a window manager would create; JUCE 7 looks some of them up
// without creating them, and its windows only register for the close request when they exist. The
// server runs with -noreset, so the atoms interned here stay for its life.
constexpr std::array<const char*, 19> windowManagerAtoms {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS"
};

// Opens the display DISPLAY names, interns the window manager's atoms and closes it again. libX11
// is opened at run time, as JUCE opens it.
bool openDisplayAndInternAtoms()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using CloseDisplay = int (*) (void*);

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

    if (x11 == nullptr)
        return false;

    auto* openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto* internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto* closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

    if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr)
        return false;

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return false;

    for (const auto* atom : windowManagerAtoms)
        internAtom (display, atom, 0);

    closeDisplay (display);
    return true;
}

// The display number Xvfb writes to the pipe once it accepts connections; -1 when it ends first or
// takes longer than ten seconds.
int readDisplayNumber (int fd)
{
    std::string digits;
    pollfd readable { fd, POLLIN, 0 };

    while (poll (&readable, 1, 10000) == 1)
    {
        char c = 0;

        if (read (fd, &c, 1) != 1)
            break;

        if (c == '\n')
            return digits.empty() ? -1 : std::atoi (digits.c_str());

        digits += c;
    }

    return -1;
}
#endif
} // namespace

PrivateXServer::PrivateXServer()
{
#if defined(__linux__)
    const auto* display = std::getenv ("DISPLAY");

    if (display != nullptr && *display != '\0')
    {
        if (! openDisplayAndInternAtoms())
            gWhyNoDisplay = std::string ("the window tests need an X display, and DISPLAY (") + display + ") cannot be opened";

        return;
    }

    if (! start())
        gWhyNoDisplay = "the window tests need an X display: DISPLAY is not set and Xvfb could not be started (Debian's package xvfb)";
#endif
}

PrivateXServer::~PrivateXServer()
{
    stop();
}

const std::string& PrivateXServer::whyNoDisplay()
{
    return gWhyNoDisplay;
}

// The same server as scripts/start-xvfb starts for the scripts, started here rather than through
// it: the test executable runs from any folder, without the checkout beside it, and `ctest -j` may
// start many test processes at once without a display, each with a server of its own. With
// -displayfd the server takes a free display itself, where the script's scan of the lock files
// could hand two of them the same one.
bool PrivateXServer::start()
{
#if defined(__linux__)
    int fds[2];

    if (pipe (fds) != 0)
        return false;

    // Only the write end goes to Xvfb, which writes the number of the display it chose there.
    fcntl (fds[0], F_SETFD, FD_CLOEXEC);
    const auto fdArgument = std::to_string (fds[1]);
    const char* const arguments[] = { "Xvfb", "-displayfd", fdArgument.c_str(), "-screen", "0", "1280x800x24",
                                      "-noreset", "-nolisten", "tcp", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t spawnedId = -1;
    const auto spawned = posix_spawnp (&spawnedId, "Xvfb", &actions, nullptr, const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (fds[1]);

    if (spawned != 0)
    {
        close (fds[0]);
        return false;
    }

    processId = (int) spawnedId;

    const auto number = readDisplayNumber (fds[0]);
    close (fds[0]);

    if (number < 0)
    {
        stop();
        return false;
    }

    setenv ("DISPLAY", (":" + std::to_string (number)).c_str(), 1);

    if (openDisplayAndInternAtoms())
        return true;

    stop();
    unsetenv ("DISPLAY");
#endif
    return false;
}

void PrivateXServer::stop()
{
#if defined(__linux__)
    if (processId <= 0)
        return;

    kill ((pid_t) processId, SIGTERM);

    int status = 0;
    while (waitpid ((pid_t) processId, &status, 0) < 0 && errno == EINTR)
    {
    }

    processId = -1;
#endif
}

} // namespace glow::test
