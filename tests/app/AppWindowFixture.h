// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window and its scheduler on emulated devices, for tests. The timer is stopped; every
// tick is a direct call, so a test sees exactly what each tick does. Log entries are captured
// without their time.

#include "app/AppWindow.h"
#include "daw/MidiRing.h"
#include "emulation/VirtualMidiPorts.h"
#include "processor/ParameterIds.h"
#include "settings/SettingsFolder.h"
#include "tests/PrivateXServer.h"
#include "tests/log/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace glow::test
{
inline const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
inline const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");
inline constexpr double sampleRate = 44100.0;
inline constexpr int dueBlock = 735; // one 60 Hz frame at 44.1 kHz

inline std::vector<std::uint8_t> bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

// Resolved when used: the test main gives the process its own home folder only once it runs.
inline juce::File settingsFolder() { return SettingsFolder::folder(); }

// What the window's and the scheduler's tests share: the emulated devices, the captured log, the
// DAW port's manual clock, and the audio and DAW input a test feeds in.
class EmulatedDevicesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFolder().deleteRecursively();
        SettingsFolder::legacyFolder().deleteRecursively();
        juce::Logger::setCurrentLogger (&log);
        midiRingClear();
    }

    void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

    virtual glow::AppProcessor& processor() = 0;
    virtual void tick (int count = 1) = 0;

    // The DAW port's clock stands still until a test moves it on: what a test checks never depends
    // on how long the machine took between a send and a tick (a slow build once made a strip fall
    // between the two).
    void advanceClock (double ms) { clockMs = clockMs.load() + ms; }
    DawSurface::Clock manualClock()
    {
        return [this]
        { return clockMs.load(); };
    }

    LaunchpadEmulator& launchpad() { return ports.getLaunchpad(); }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = processor().getAPVTS().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // One stereo block at a constant level with a due frame, as the audio thread would run it.
    void produceFrame (float level = 1.0f)
    {
        juce::AudioBuffer<float> buffer (2, dueBlock);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, dueBlock);
        juce::MidiBuffer midi;
        processor().processBlock (buffer, midi);
    }

    // Frames that each turn the picture (the orientation moves on every frame, away from the
    // default one first), so that each one queues one LED message.
    void produceChangingFrames (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            setParameter (ids::orientation, (float) ((i + 1) % 4));
            produceFrame (1.0f);
        }
    }

    void fromDaw (std::initializer_list<int> bytes)
    {
        std::vector<std::uint8_t> raw;
        for (auto b : bytes)
            raw.push_back ((std::uint8_t) b);
        ports.sendFromDaw (juce::MidiMessage (raw.data(), (int) raw.size()));
    }

    VirtualMidiPorts ports;
    LogCapture log;
    std::atomic<double> clockMs { 1000.0 }; // read on the DAW port's input thread too
};

// The whole window. Its scheduler's timer is stopped; every tick is a direct call.
class AppWindowFixture : public EmulatedDevicesFixture
{
protected:
    void SetUp() override
    {
        GLOWSTACK_REQUIRE_DISPLAY();
        EmulatedDevicesFixture::SetUp();
    }

    void TearDown() override
    {
        window.reset();
        EmulatedDevicesFixture::TearDown();
    }

    void start (bool withLaunchpad)
    {
        if (withLaunchpad)
            ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);

        window = std::make_unique<AppWindow> (&ports);
        window->getScheduler().stopTicking();
        window->getDawSurface().setClock (manualClock());
        processor().prepareToPlay (sampleRate, dueBlock);
    }

    void tick (int count = 1) override
    {
        for (int i = 0; i < count; ++i)
            window->getScheduler().tick();
    }

    glow::AppProcessor& processor() override { return *window->getProcessor(); }

    std::unique_ptr<AppWindow> window;
};
} // namespace glow::test
