// SPDX-License-Identifier: GPL-3.0-or-later
// Faults the window must survive, on emulated devices: Launchpad sends that fail at chosen
// moments, a DAW port that vanishes while open and comes back, damaged settings files and a log
// folder that cannot be written. The timer is stopped; every tick is a direct call.
#include "app/LaunchpadMeterApp.h"
#include "log/AppLogger.h"
#include "log/Log.h"
#include "settings/SettingsFolder.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using namespace glow;
using namespace glow::test;

constexpr std::uint8_t classicRows[8] = { 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x7F };

juce::File settingsFile() { return settingsFolder().getChildFile ("Glowstack Launchpad Mini MK3.settings"); }
juce::File dawSettingsFile() { return settingsFolder().getChildFile ("Glowstack Launchpad Mini MK3.mcu"); }

// Style Center at a full-scale stereo input: channel columns 3 and 4, meter cells 2..7 lit, turned
// as the orientation says.
glow::Grid8x8 meterPicture (int orientation)
{
    glow::Grid8x8 grid {};

    for (int column : { 3, 4 })
    {
        for (int cell = 2; cell < 8; ++cell)
        {
            const std::pair<int, int> places[4] = { { cell, column }, { 7 - cell, 7 - column }, { column, 7 - cell }, { 7 - column, cell } };
            const auto [row, col] = places[orientation];
            grid[(size_t) row][(size_t) col] = classicRows[cell];
        }
    }

    return grid;
}

class AppWindowFaultTest : public AppWindowFixture
{
protected:
    // Starts with the Launchpad, lets the takeover finish and paints the audio meter.
    void startMetering()
    {
        start (true);
        tick (2);
        produceFrame();
        tick();
        log.take();
    }

    // DAW mode on the DAW port, with the strips lit at these codes.
    void startDawMetering (std::initializer_list<int> codes)
    {
        startMetering();
        window->getDawSettings().setValue (settingsKeys::dawPortName, VirtualMidiPorts::dawPortName);
        setParameter (ids::mode, 1.0f);
        tick();
        ASSERT_TRUE (window->getDawPort().isOpen());
        sendCodes (codes);
        tick();
        log.take();
    }

    // Strip n at the n-th code, as channel pressure from the DAW, delivered before returning.
    void sendCodes (std::initializer_list<int> codes)
    {
        int strip = 0;
        for (auto code : codes)
            ports.sendFromDaw (juce::MidiMessage::channelPressureChange (1, (strip++ << 4) | code));
        ports.waitUntilDelivered();
    }

    // Ticks until a statistics window ends with a line that starts so (at most one window); the
    // lines of that tick.
    juce::StringArray tickUntilLogged (const juce::String& start)
    {
        log.take();

        for (int i = 0; i < glow::Scheduler::statisticsTicks; ++i)
        {
            tick();
            const auto lines = log.take();

            for (const auto& line : lines)
                if (line.startsWith (start))
                    return lines;
        }

        return {};
    }

    // The next takeover as a user gets it: the device chosen anew in the editor.
    void takeOverAgain()
    {
        launchpad().failSendsAfter (-1);
        ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
        ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
        tick (2);
        produceFrame();
        tick();
    }

    // Every pad shows the picture, every button is dark, and the device understood every message.
    void expectWholePicture (const glow::Grid8x8& picture)
    {
        EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::programmer);
        EXPECT_TRUE (launchpad().getErrors().isEmpty());

        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                EXPECT_EQ (launchpad().getPad (row, col), glow::Color::toRGB (picture[(size_t) row][(size_t) col])) << "pad row " << row << " col " << col;

        for (int i = 1; i <= 8; ++i)
        {
            EXPECT_EQ (launchpad().getLed (90 + i), glow::Color::Rgb {}) << "top button " << i;
            EXPECT_EQ (launchpad().getLed (10 * i + 9), glow::Color::Rgb {}) << "side button " << i;
        }
    }
};
} // namespace

//==============================================================================
// In every case below the picture changes while sends fail, so a frame buffer that believed the
// lost messages had arrived would leave stale pads behind after the next takeover. The link's own
// failed sends (takeover, reset, release) are LaunchpadLinkTests' table.

TEST_F (AppWindowFaultTest, FailureMidBacklogInAudioMode)
{
    startMetering();
    produceChangingFrames (45);

    launchpad().failSendsAfter (25);
    tick(); // 20 go out
    EXPECT_TRUE (log.take().isEmpty());
    tick(); // 5 go out, the sixth fails with 25 waiting
    EXPECT_TRUE (hasLineContaining (log.take(), "in audio mode " + dash + " device may have disconnected (queue depth: 25)"));
    const auto afterFailure = launchpad().getMessageCount();
    tick(); // the backlog went with the failed send: nothing is left to send or to fail
    EXPECT_EQ (launchpad().getMessageCount(), afterFailure);
    EXPECT_TRUE (log.take().isEmpty());

    setParameter (ids::orientation, 3.0f);
    produceFrame();
    tick();
    EXPECT_TRUE (hasLineContaining (log.take(), "in audio mode " + dash + " device may have disconnected (queue depth: 1)"));

    takeOverAgain();
    expectWholePicture (meterPicture (3));
}

// A backlog failing midway is the queue's own test (OutputQueue). Here a send fails on a DAW
// tick, or while the switch to audio blanks the DAW's pads: it is reported, the mode goes on as
// chosen, and once the device is taken over again it shows the whole current picture.
TEST_F (AppWindowFaultTest, FailureInDawModeAndDuringTheSwitchToAudio)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::vector<juce::String> lines; // each contained in a line of its own, in this order
        bool dawActive;
        std::function<glow::Grid8x8()> picture;
    };

    // New codes for every strip; their probe lines are not what the case is about.
    const auto newCodes = [this]
    {
        sendCodes ({ 1, 3, 5, 8, 10, 12, 13, 13 });
        log.take();
    };

    const Case cases[] = {
        { "a DAW tick", newCodes, { "in MCU mode " + dash + " device may have disconnected (queue depth: 1)" }, true, [this]
          { return window->getDawSurface().picture(); } },
        { "the switch to audio", [this]
          { setParameter (ids::mode, 0.0f); },
          { "MODE SWITCH " + arrow + " Audio", "ERROR: MIDI send failed during mode switch", "MCU port closed: Glowstack Virtual DAW" },
          false,
          []
          { return meterPicture (0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startDawMetering ({ 13, 12, 10, 8, 5, 3, 1, 0 });
        launchpad().failSendsAfter (0);
        c.act();
        tick();
        EXPECT_TRUE (hasLinesInOrder (log.take(), c.lines));
        EXPECT_EQ (window->getScheduler().isDawMode(), c.dawActive);
        EXPECT_EQ (processor().isDawMode(), c.dawActive);

        takeOverAgain();
        EXPECT_NE (c.picture(), glow::Grid8x8 {});
        expectWholePicture (c.picture());
        window.reset();
        launchpad().failSendsAfter (-1);
        log.take();
    }
}

// Whichever message of the shutdown reset fails, the shutdown finishes, and the next start paints
// the whole picture on a device that was left in programmer mode.
TEST_F (AppWindowFaultTest, FailureDuringTheShutdownResetThenTheNextStart)
{
    for (const auto sendsBeforeFailure : { 0, 1 }) // the black fill fails, or only Live mode does
    {
        SCOPED_TRACE (sendsBeforeFailure);
        startMetering();
        launchpad().failSendsAfter (sendsBeforeFailure);
        window.reset();
        EXPECT_TRUE (hasLinesInOrder (log.take(), { "MIDI send failed during shutdown reset", "Shutdown: Launchpad blanked" }));
        EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::programmer);

        launchpad().failSendsAfter (-1);
        startMetering();
        expectWholePicture (meterPicture (0));
        window.reset();
        log.take();
    }
}

//==============================================================================
TEST_F (AppWindowFaultTest, DawPortVanishesAndComesBack)
{
    startDawMetering ({ 12, 12, 12, 12, 12, 12, 12, 12 });
    const auto& meters = window->getDawSurface().getMeters();
    ASSERT_EQ (launchpad().getPad (0, 0), glow::Color::toRGB (0x18));

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, false);
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, false);
    sendCodes ({ 3 }); // lost with the port
    EXPECT_EQ (meters.getLevel (0).code, 12);

    // The DAW falls silent for longer than the timeout: the pads are blanked, and within the
    // statistics window that follows the vanished port is closed.
    advanceClock (glow::McuMeterPicture::silenceTimeoutMs + 1.0);
    tick (glow::Scheduler::statisticsTicks);
    expectWholePicture ({});

    // The retry keeps looking for it.
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU port closed: Glowstack Virtual DAW"));
    EXPECT_FALSE (window->getDawPort().isOpen());
    EXPECT_FALSE (ports.isInputOpen (VirtualMidiPorts::dawInputId));
    EXPECT_FALSE (ports.isOutputOpen (VirtualMidiPorts::dawOutputId));
    EXPECT_TRUE (window->getScheduler().isDawMode());

    ports.setDevicePresent (VirtualMidiPorts::dawInputId, true);
    ports.setDevicePresent (VirtualMidiPorts::dawOutputId, true);
    tick (glow::Scheduler::statisticsTicks);
    EXPECT_TRUE (window->getDawPort().isOpen());
    EXPECT_TRUE (processor().isDawMode());
    EXPECT_TRUE (hasLineContaining (log.take(), "MCU input opened: Glowstack Virtual DAW"));

    sendCodes ({ 13, 13, 13, 13, 13, 13, 13, 13 });
    tick();
    expectWholePicture (window->getDawSurface().picture());
    EXPECT_EQ (launchpad().getPad (0, 0), glow::Color::toRGB (0x1F));
}

//==============================================================================
TEST_F (AppWindowFaultTest, LaunchpadUnpluggedAndPluggedBackIsTakenOverAgain)
{
    startMetering();
    const auto launchpadName = juce::String (VirtualMidiPorts::launchpadName);

    // Nothing is noticed while the device stays.
    EXPECT_TRUE (tickUntilLogged ("Launchpad").isEmpty());

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    EXPECT_TRUE (hasLineContaining (tickUntilLogged ("Launchpad disconnected: "), "Launchpad disconnected: " + launchpadName));

    // Nothing more is sent to it, and the processor's queue stays within its bound.
    const auto received = launchpad().getMessageCount();
    for (int i = 0; i < 2 * glow::LedOutput::maxQueuedMessages; ++i)
    {
        produceFrame (i % 2 == 0 ? 1.0f : 0.01f);
        tick();
    }
    EXPECT_EQ (launchpad().getMessageCount(), received);
    EXPECT_EQ (countLinesContaining (log.take(), "ERROR"), 0);

    // Back again (powered up in Live mode, dark): reconnected once a statistics window, taken
    // over, and the whole current picture painted.
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::live);
    EXPECT_TRUE (hasLinesInOrder (tickUntilLogged ("Launchpad reconnected: "), { "Launchpad reconnected: " + launchpadName, "body deferred" }));
    EXPECT_EQ (window->getLaunchpadLink().getTakeoverCountdown(), LaunchpadLink::takeoverTicks);

    tick (2);
    produceFrame();
    tick();
    expectWholePicture (meterPicture (0));

    // A device that never went away again is left alone.
    EXPECT_TRUE (tickUntilLogged ("Launchpad").isEmpty());
}

// Replugged between two checks, the device is listed as before under the same identifier, but
// the connection to it died with it: the departure alone makes it taken over again.
TEST_F (AppWindowFaultTest, LaunchpadRepluggedBetweenTwoChecksIsTakenOverAgain)
{
    startMetering();
    const auto launchpadName = juce::String (VirtualMidiPorts::launchpadName);

    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    const auto lines = tickUntilLogged ("Launchpad reconnected: ");
    EXPECT_TRUE (hasLinesInOrder (lines, { "Launchpad disconnected: " + launchpadName, "Launchpad reconnected: " + launchpadName, "body deferred" }));
    EXPECT_EQ (countLinesContaining (lines, "body deferred"), 1) << "taken over once";

    tick (2);
    produceFrame();
    tick();
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::programmer);
    expectWholePicture (meterPicture (0));
    EXPECT_TRUE (tickUntilLogged ("Launchpad").isEmpty());
}

TEST_F (AppWindowFaultTest, LaunchpadChosenAnewWhileUnpluggedEndsTheWait)
{
    startMetering();
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, false);
    tick (glow::Scheduler::statisticsTicks);
    ports.chooseLaunchpad ({});
    ports.setDevicePresent (VirtualMidiPorts::launchpadId, true);
    log.take();

    tick (glow::Scheduler::statisticsTicks);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_FALSE (ports.hasLaunchpadOutput());
}

//==============================================================================
namespace
{
juce::String propertiesXml (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

// A processor state block whose parameters hold words and whose tree has an unknown child.
juce::String wrongTypedFilterState()
{
    juce::XmlElement state ("Parameters");
    for (auto id : { "mode", "meterStyle", "orientation", "boostDb", "monoSum", "sensitivity" })
    {
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", "loud");
    }
    state.createNewChildElement ("PARAM")->setAttribute ("value", "1");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block.toBase64Encoding();
}

juce::MemoryBlock garbage (int seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes (700);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    bytes[0] = '\xfe'; // not the binary format's magic number either
    return bytes;
}

struct DamagedFiles
{
    const char* what;
    juce::MemoryBlock settings;
    juce::MemoryBlock daw;
};

juce::MemoryBlock textBlock (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

std::vector<DamagedFiles> damagedFiles()
{
    const auto validSettings = propertiesXml ("  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n  <VALUE name=\"filterState\" val=\"" + wrongTypedFilterState() + "\"/>\n");
    const auto validDawSettings = propertiesXml ("  <VALUE name=\"mcuPortName\" val=\"Glowstack Virtual DAW\"/>\n");

    return {
        { "garbage bytes", garbage (1), garbage (2) },
        { "truncated XML", textBlock (validSettings.substring (0, validSettings.length() / 2)), textBlock (validDawSettings.substring (0, 70)) },
        { "wrong types",
          textBlock (propertiesXml ("  <VALUE name=\"audioSetup\" val=\"12\"/>\n  <VALUE name=\"shouldMuteInput\" val=\"banana\"/>\n"
                                    "  <VALUE name=\"filterState\" val=\"" +
                                    wrongTypedFilterState() + "\"/>\n")),
          textBlock ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"mcuPortName\"><PORT id=\"7\"/></VALUE></PROPERTIES>\n") },
        { "another document", textBlock ("<?xml version=\"1.0\"?>\n<PLAYLIST><ITEM/></PLAYLIST>\n"), textBlock ("[mcu]\nmcuPortName = 3\n") },
    };
}

bool isPropertiesFile (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}
} // namespace

TEST_F (AppWindowFaultTest, DamagedSettingsFilesStartOnDefaultsAndAreRewritten)
{
    for (const auto& files : damagedFiles())
    {
        SCOPED_TRACE (files.what);
        settingsFolder().deleteRecursively();
        settingsFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (files.settings.getData(), files.settings.getSize()));
        ASSERT_TRUE (dawSettingsFile().replaceWithData (files.daw.getData(), files.daw.getSize()));

        start (false);
        auto& tree = processor().getAPVTS();
        for (auto* parameter : processor().getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
            }
        }
        EXPECT_EQ (tree.getRawParameterValue (ids::mode)->load(), 0.0f);
        EXPECT_EQ (window->getMidiDeviceId(), juce::String());

        setParameter (ids::mode, 1.0f); // the DAW mode opens no port from a damaged file
        tick (3);
        EXPECT_FALSE (window->getDawPort().isOpen());
        window.reset();

        EXPECT_TRUE (isPropertiesFile (settingsFile())) << settingsFile().loadFileAsString();
        EXPECT_TRUE (isPropertiesFile (dawSettingsFile())) << dawSettingsFile().loadFileAsString();

        start (false); // and the rewritten files start the app again
        EXPECT_EQ (processor().getAPVTS().getRawParameterValue (ids::meterStyle)->load(), 1.0f);
        window.reset();
        log.take();
    }
}

//==============================================================================
TEST_F (AppWindowFaultTest, UnwritableLogFolderLeavesTheAppRunning)
{
    // A file where the log folder belongs: no user, root included, can create the log in it.
    const auto logFolder = standaloneLogFile().getParentDirectory();
    logFolder.deleteRecursively();
    logFolder.getParentDirectory().createDirectory();
    ASSERT_TRUE (logFolder.replaceWithText ("not a folder"));

    {
        AppLogger logger { standaloneLogFile() };
        juce::Logger::setCurrentLogger (&logger);
        LaunchpadMeterApp::logStartupDiagnostics();

        startMetering();
        tick (glow::Scheduler::statisticsTicks * glow::Housekeeping::trimWindows); // writes RATE lines and trims
        trimLogFile (standaloneLogFile(), glow::Housekeeping::trimmedLogBytes);
        window.reset();
        juce::Logger::setCurrentLogger (&log);
    }

    EXPECT_FALSE (standaloneLogFile().exists());
    EXPECT_EQ (logFolder.loadFileAsString(), juce::String ("not a folder"));
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::live);
    EXPECT_TRUE (launchpad().getErrors().isEmpty());
    logFolder.deleteFile();
}
