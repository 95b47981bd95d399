// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "emulation/LaunchpadEmulator.h"

#include <juce_core/juce_core.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace glow
{

// Shows an emulated Launchpad to other processes as two files in a folder:
//  - launchpad.state, replaced whole (written to a temporary file, then renamed) whenever the
//    device changed, so a reader never sees half of it: "mode programmer" or "mode live";
//    "messages N bytes N errors N"; then the top-button row (91..98, the logo as "------") and the
//    eight pad rows from 81..89 down to 11..19, nine "rrggbb" fields each (7-bit components in hex);
//  - launchpad.midi, a log that grows by whole lines (flushed with each write; a reader ignores a
//    last line without its newline): every message received, one line each: milliseconds since
//    the given start with one decimal, then the bytes in lower-case hex separated by spaces.
// Neither is kept in memory, so a run of hours costs no more memory than a run of seconds.
// Protocol errors of the device are also reported on stderr.
//
// The files are written by a thread of their own, at most once per writeInterval, so the thread
// that sends to the device never waits for the disk. That thread must be the only one sending to
// the device while the files are kept: each message is taken out of the emulator's history right
// after it arrived, which keeps the history (and this process's memory) from growing.
// One line of a MIDI log file: milliseconds with one decimal, then the bytes in lower-case hex
// separated by spaces, then a newline.
juce::String midiLogLine (double milliseconds, const std::uint8_t* bytes, int size);

class LaunchpadStateFiles
{
public:
    static constexpr int writeIntervalMs = 20;

    LaunchpadStateFiles (LaunchpadEmulator& device, const juce::File& folder, double startMs);
    ~LaunchpadStateFiles();

    // Writes the files for the device as it is, then follows its changes.
    bool start (juce::String& error);

    // Stops following the device and writes the files one last time.
    void stop();

    juce::File getStateFile() const { return folder.getChildFile ("launchpad.state"); }
    juce::File getMidiFile() const { return folder.getChildFile ("launchpad.midi"); }

private:
    struct Snapshot
    {
        LaunchpadEmulator::Mode mode = LaunchpadEmulator::Mode::live;
        std::array<Color::Rgb, 100> leds {};
        juce::int64 messages = 0;
        juce::int64 bytes = 0;
        juce::int64 errors = 0;
    };

    void deviceChanged();
    void takeSnapshot (Snapshot& snapshot) const;
    void run();
    bool writeFiles (const Snapshot& snapshot, const juce::String& newMidiLines);
    static juce::String stateText (const Snapshot& snapshot);
    static bool replaceWithText (const juce::File& file, const juce::String& text);

    LaunchpadEmulator& device;
    const juce::File folder;
    const double startMs;

    // Touched only by the thread that sends to the device.
    juce::int64 messageTotal = 0;
    juce::int64 byteTotal = 0;
    juce::int64 errorTotal = 0;

    std::mutex lock;
    std::condition_variable wake;
    Snapshot latest;
    juce::String pendingLines;
    bool dirty = false;
    bool quitting = false;

    // Touched only by the writer thread (and by start() and stop() while it is not running).
    std::unique_ptr<juce::FileOutputStream> midiLog;

    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaunchpadStateFiles)
};

} // namespace glow
