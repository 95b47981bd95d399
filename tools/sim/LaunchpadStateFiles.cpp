// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sim/LaunchpadStateFiles.h"

#include <chrono>
#include <cstdio>
#include <iostream>

namespace glow
{

namespace
{
// Mirrors an emulated Launchpad into a state file and a MIDI log. The thread that sends to the
// device runs deviceChanged, which empties the device's history, adds to the totals and leaves a
// snapshot and log lines under the lock; the writer thread picks both up in run and writes them.
// start writes the first files itself before that thread exists. stop detaches from the device,
// lets the writer finish what is pending and joins it.
juce::String hexColour (const Color::Rgb& colour)
{
    return juce::String::formatted ("%02x%02x%02x", colour.r, colour.g, colour.b);
}

// The simulator and the sequencer Launchpad both keep these files; each line on stderr names the
// program that wrote it.
juce::String programName()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
}
} // namespace

juce::String midiLogLine (double milliseconds, const std::uint8_t* bytes, int size)
{
    // At 12.34 ms the bytes 90 3c 7f give the line "12.3 90 3c 7f".
    return juce::String (milliseconds, 1) + ' ' + juce::String::toHexString (bytes, size, 1) + '\n';
}

LaunchpadStateFiles::LaunchpadStateFiles (LaunchpadEmulator& deviceToShow, const juce::File& folderToUse, double startTimeMs)
    : device (deviceToShow)
    , folder (folderToUse)
    , startMs (startTimeMs)
{
}

LaunchpadStateFiles::~LaunchpadStateFiles()
{
    stop();
}

bool LaunchpadStateFiles::start (juce::String& error)
{
    takeSnapshot (latest);

    // A new run starts a new log.
    getMidiFile().deleteFile();
    midiLog = std::make_unique<juce::FileOutputStream> (getMidiFile());

    if (! midiLog->openedOk() || ! writeFiles (latest, {}))
    {
        error = "cannot write " + getStateFile().getFullPathName();
        return false;
    }

    // A change that comes before the writer waits is not lost: dirty stays set, and the wait tests
    // it first.
    device.onChange = [this]
    { deviceChanged(); };
    writer = std::thread ([this]
                          { run(); });
    return true;
}

void LaunchpadStateFiles::stop()
{
    // Also the way out when start failed or stop already ran, so the destructor can call it in
    // either case.
    if (! writer.joinable())
        return;

    // Replaced without a lock, so nothing may be sending to the device during this call.
    device.onChange = nullptr;

    {
        const std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }

    wake.notify_all();
    writer.join();
    midiLog.reset();
}

void LaunchpadStateFiles::deviceChanged()
{
    const auto received = device.getMessages();
    const auto errors = device.getErrors();
    device.clearHistory();

    const auto nowMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    juce::String lines;

    for (const auto& message : received)
    {
        lines << midiLogLine (nowMs, message.data(), (int) message.size());
        byteTotal += (juce::int64) message.size();
    }

    for (const auto& problem : errors)
        std::cerr << programName() << ": Launchpad protocol error: " << problem << std::endl;

    messageTotal += (juce::int64) received.size();
    errorTotal += errors.size();

    Snapshot snapshot;
    takeSnapshot (snapshot);

    {
        const std::lock_guard<std::mutex> guard (lock);
        // The state is overwritten but the lines are appended: of several changes between two
        // writes only the last state reaches the disk, while the messages of all of them are
        // logged.
        latest = snapshot;
        pendingLines << lines;
        dirty = true;
    }

    wake.notify_all();
}

void LaunchpadStateFiles::takeSnapshot (Snapshot& snapshot) const
{
    snapshot.mode = device.getMode();

    for (int index = 0; index < (int) snapshot.leds.size(); ++index)
        snapshot.leds[(size_t) index] = device.getLed (index);

    snapshot.messages = messageTotal;
    snapshot.bytes = byteTotal;
    snapshot.errors = errorTotal;
}

void LaunchpadStateFiles::run()
{
    juce::Thread::setCurrentThreadName ("Launchpad files");

    for (;;)
    {
        Snapshot snapshot;
        juce::String newLines;

        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [this]
                       { return dirty || quitting; });

            // dirty decides, not quitting: a change still pending at stop is written first, and
            // the next round finds nothing left and ends.
            if (! dirty)
                return;

            snapshot = latest;
            std::swap (newLines, pendingLines);
            dirty = false;
        }

        if (! writeFiles (snapshot, newLines))
            std::cerr << programName() << ": cannot write the Launchpad files in " << folder.getFullPathName() << std::endl;

        // Changes that arrive meanwhile are gathered into the next write.
        std::unique_lock<std::mutex> guard (lock);
        // Only quitting cuts the pause short. Changes 3 ms and 9 ms after a write therefore share
        // the next one, about 20 ms after the first, while stop doesn't have to wait it out.
        wake.wait_for (guard, std::chrono::milliseconds (writeIntervalMs), [this]
                       { return quitting; });
    }
}

bool LaunchpadStateFiles::writeFiles (const Snapshot& snapshot, const juce::String& newMidiLines)
{
    // The log first: a reader that sees a new state also finds the message that caused it.
    if (newMidiLines.isNotEmpty())
    {
        if (! midiLog->writeText (newMidiLines, false, false, nullptr))
            return false;

        // A buffered write can fail as late as the flush, so the status is read after it.
        midiLog->flush();

        if (midiLog->getStatus().failed())
            return false;
    }

    return replaceWithText (getStateFile(), stateText (snapshot));
}

juce::String LaunchpadStateFiles::stateText (const Snapshot& snapshot)
{
    juce::String text;
    text << "mode " << (snapshot.mode == LaunchpadEmulator::Mode::programmer ? "programmer" : "live") << '\n';
    text << "messages " << snapshot.messages << " bytes " << snapshot.bytes << " errors " << snapshot.errors << '\n';

    for (int index = 91; index <= 98; ++index)
        text << hexColour (snapshot.leds[(size_t) index]) << ' ';

    text << "------\n";

    for (int row = 8; row >= 1; --row)
    {
        juce::StringArray fields;

        // Row 8, column 9 reads LED 89; row 1, column 1 reads LED 11.
        for (int col = 1; col <= 9; ++col)
            fields.add (hexColour (snapshot.leds[(size_t) (row * 10 + col)]));

        text << fields.joinIntoString (" ") << '\n';
    }

    return text;
}

bool LaunchpadStateFiles::replaceWithText (const juce::File& file, const juce::String& text)
{
    // std::rename replaces the target in one step; JUCE's own move deletes it first, which would
    // let a reader find no file at all for a moment.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".tmp");

    {
        // Opening keeps what an earlier, interrupted write left behind, so the position and length
        // are reset before the text goes in. The block closes the stream before the rename.
        juce::FileOutputStream out (temporary);

        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk() || ! out.writeText (text, false, false, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}

} // namespace glow
