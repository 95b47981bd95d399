// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace glow
{

// A named pipe that other processes write into: a thread of its own reads the bytes as they come
// and hands each chunk to the callback, on that thread. Writers may come and go; the pipe stays
// open for the next one.
class NamedPipeReader
{
public:
    using Callback = std::function<void (const std::uint8_t* bytes, size_t count)>;

    NamedPipeReader() = default;
    ~NamedPipeReader();

    // Creates the pipe at this path (an existing pipe there is reused) and starts reading. False,
    // with the reason in error, when the pipe cannot be created or opened.
    bool start (const juce::File& pipePath, Callback callback, juce::String& error);

    // Stops the thread; no callback runs once this returns. The pipe itself stays in place.
    void stop();

private:
    void run();

    Callback onBytes;
    int pipeFd = -1;
    int wakeFds[2] { -1, -1 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamedPipeReader)
};

} // namespace glow
