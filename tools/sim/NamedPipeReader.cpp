// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/NamedPipeReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glow
{

namespace
{
// Reads a named pipe on a thread of its own and passes each chunk of bytes to a callback. start
// opens the pipe and a second, private one; run polls both, and stop writes a byte into the
// private one to end the thread, then joins it and closes the descriptors. A chunk may end
// anywhere, so the receiver has to join what belongs together.
juce::String lastError()
{
    return std::strerror (errno);
}
} // namespace

NamedPipeReader::~NamedPipeReader()
{
    stop();
}

bool NamedPipeReader::start (const juce::File& pipePath, Callback callback, juce::String& error)
{
    const auto path = pipePath.getFullPathName();
    struct stat info
    {
    };

    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (! S_ISFIFO (info.st_mode))
        {
            error = path + " exists and is not a named pipe";
            return false;
        }
    }
    else if (::mkfifo (path.toRawUTF8(), 0600) != 0)
    {
        error = "cannot create " + path + ": " + lastError();
        return false;
    }

    // Opened for reading and writing: the open does not wait for a writer, and the pipe never
    // reports end-of-file when a writer closes, so one reader serves every writer in turn.
    pipeFd = ::open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

    if (pipeFd < 0)
    {
        error = "cannot open " + path + ": " + lastError();
        return false;
    }

    if (::pipe2 (wakeFds, O_CLOEXEC) != 0)
    {
        // The message is built before the close, which may change errno.
        error = "cannot create a wake-up pipe: " + lastError();
        ::close (pipeFd);
        pipeFd = -1;
        return false;
    }

    onBytes = std::move (callback);
    thread = std::thread ([this]
                          { run(); });
    return true;
}

void NamedPipeReader::stop()
{
    if (thread.joinable())
    {
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &wake, 1);
        thread.join();
    }

    // Closed only after the join, as the reader still polls them until then; -1 makes a second
    // stop harmless.
    for (auto* fd : { &pipeFd, &wakeFds[0], &wakeFds[1] })
    {
        if (*fd >= 0)
            ::close (*fd);

        *fd = -1;
    }
}

void NamedPipeReader::run()
{
    juce::Thread::setCurrentThreadName ("Pipe reader");
    std::uint8_t buffer[4096];

    for (;;)
    {
        pollfd fds[2] { { pipeFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };

        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        // Tested first, so stop works even while a writer keeps the pipe full.
        if (fds[1].revents != 0)
            return;

        const auto count = ::read (pipeFd, buffer, sizeof (buffer));

        // EAGAIN and EINTR only send the loop back to poll; another error ends the thread, which
        // stop still joins.
        if (count > 0)
            onBytes (buffer, (size_t) count);
        else if (count < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

} // namespace glow
