// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/sim/MidiByteParser.h"

#include <functional>
#include <thread>

// A named pipe whose raw bytes are MIDI: whoever writes into it plays a DAW sending to a port. A
// thread of its own reads the bytes as they come, cuts them into messages and hands each one to
// the callback, on that thread. Writers may come and go; the pipe stays open for the next one.
class DawPipeReader
{
public:
    using Callback = std::function<void (const juce::MidiMessage&)>;

    DawPipeReader() = default;
    ~DawPipeReader();

    // Creates the pipe at this path (an existing pipe there is reused) and starts reading. False,
    // with the reason in error, when the pipe cannot be created or opened.
    bool start (const juce::File& pipePath, Callback callback, juce::String& error);

    // Stops the thread; no callback runs once this returns. The pipe itself stays in place.
    void stop();

private:
    void run();

    Callback onMessage;
    MidiByteParser parser;
    int pipeFd = -1;
    int wakeFds[2] { -1, -1 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DawPipeReader)
};
