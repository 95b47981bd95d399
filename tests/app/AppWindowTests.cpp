// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its scheduler on emulated devices. The timer is stopped; every tick is a
// direct call, so the tests see exactly what each tick does.
#include "controls/ModeTab.h"
#include "log/Log.h"
#include "tests/app/AppWindowFixture.h"
#include "tests/ui/FindById.h"

#include <gtest/gtest.h>

// JUCE's own step of its message loop (the loop that modal loops run), so that a test can let the
// editor's refresh run without a modal loop. JUCE 8 keeps it in its detail namespace.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
#else
namespace juce
#endif
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
bool dispatchOneMessage()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
    return juce::dispatchNextMessageOnSystemQueue (true);
#endif
}
} // namespace

namespace
{
using namespace glow;
using namespace glow::test;

class AppWindowTest : public AppWindowFixture
{
protected:
    // Starts with the Launchpad and lets the takeover finish.
    void startTakenOver()
    {
        start (true);
        tick (2);
        log.take();
    }
};
} // namespace

//==============================================================================
TEST_F (AppWindowTest, StartWithoutLaunchpadTakesNothingOver)
{
    start (false);
    EXPECT_EQ (window->getMidiDeviceId(), juce::String());
    EXPECT_TRUE (log.take().isEmpty());

    produceFrame (1.0f);
    tick (3);
    EXPECT_EQ (launchpad().getMessageCount(), 0);
    // The editor keeps its own size inside the window, whatever the title bar.
    const auto* content = window->getContentComponent();
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (640, 489));
    EXPECT_EQ (content->getChildComponent (0)->getBounds(), juce::Rectangle<int> (640, 489));
}

// A native window replaced after it was shown flashes, and a tool that holds it loses the window.
// JUCE numbers native windows in steps of two: the window's must follow the probe's directly.
TEST_F (AppWindowTest, OneNativeWindowWithItsTitleBar)
{
    juce::Component probe;
    probe.addToDesktop (0);
    const auto probeId = probe.getPeer()->getUniqueID();
    probe.removeFromDesktop();

    start (false);
    const auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getUniqueID(), probeId + 2);
    EXPECT_NE (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (AppWindowTest, RememberedLaunchpadIsTakenOverThenPainted)
{
    start (true);
    EXPECT_EQ (launchpad().getMessages(), std::vector<std::vector<std::uint8_t>> { bytesOf (glow::progModeMessage (1)) });
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "remembered Launchpad found", "body deferred" }));

    produceFrame (1.0f);

    tick(); // counts down only
    EXPECT_EQ (launchpad().getMessageCount(), 1);

    tick(); // the deferred blanking fill
    ASSERT_EQ (launchpad().getMessageCount(), 2);
    EXPECT_EQ (launchpad().getMessages()[1], bytesOf (glow::surfaceFillMessage ({ 0, 0, 0 })));
    EXPECT_TRUE (hasLineContaining (log.take(), "body sent"));

    tick(); // the first normal tick drains the processor
    ASSERT_EQ (launchpad().getMessageCount(), 3);
    EXPECT_EQ (launchpad().getMessages()[2].size(), 328u);
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::programmer);
    EXPECT_EQ (launchpad().getPad (7, 3), glow::Color::toRGB (0x7F));
    EXPECT_EQ (launchpad().getPad (2, 4), glow::Color::toRGB (0x3F));
    EXPECT_EQ (launchpad().getPad (1, 4), glow::Color::Rgb {});
    EXPECT_TRUE (launchpad().getErrors().isEmpty());
}

// The editor follows the parameters on its own timer: with the scheduler stopped, the message loop
// alone brings a mode change to the tabs.
TEST_F (AppWindowTest, TheEditorRefreshesItself)
{
    startTakenOver();
    auto* dawTab = dynamic_cast<glow::ModeTab*> (findById (*window, "dawTab"));
    ASSERT_NE (dawTab, nullptr);

    for (const auto mode : { 1.0f, 0.0f, 1.0f })
    {
        setParameter (ids::mode, mode);
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;

        while (dawTab->isActive() != (mode == 1.0f) && juce::Time::getMillisecondCounter() < deadline)
            if (! dispatchOneMessage())
                juce::Thread::sleep (1);

        EXPECT_EQ (dawTab->isActive(), mode == 1.0f) << "the editor did not follow the mode within 5 s";
    }
}

//==============================================================================
TEST_F (AppWindowTest, DeviceChanges)
{
    startTakenOver();
    const auto before = launchpad().getMessageCount();

    window->changeListenerCallback (&ports.getChangeBroadcaster()); // an audio change: same device
    EXPECT_TRUE (log.take().isEmpty());

    // A -> B: A is released as a quit would leave it (blank, then Live mode), then B is taken over.
    ports.chooseLaunchpad (VirtualMidiPorts::otherOutputId);
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "Launchpad released: Launchpad Mini MK3 (virtual)", "takeover triggered (id: virtual-other-out)", "MIDI output changed: virtual-other-out" }));
    ASSERT_EQ (launchpad().getMessageCount(), before + 2);
    EXPECT_EQ (launchpad().getMessages().back(), bytesOf (glow::progModeMessage (glow::Midi::liveMode)));
    EXPECT_EQ (launchpad().getMode(), glow::LaunchpadEmulator::Mode::live);
    EXPECT_EQ (launchpad().getPad (0, 0), (glow::Color::Rgb {}));

    // B -> none: B is released too; A, no longer chosen, gets nothing more.
    ports.chooseLaunchpad ({});
    EXPECT_TRUE (hasLinesInOrder (log.take(), { "Launchpad released: Other MIDI (virtual)", "MIDI output changed: disconnected" }));
    EXPECT_EQ (launchpad().getMessageCount(), before + 2);

    ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    EXPECT_EQ (launchpad().getMessages().back(), bytesOf (glow::progModeMessage (1)));
}

TEST_F (AppWindowTest, ShutdownResetIsSentOnce)
{
    startTakenOver();
    window->prepareForShutdown();
    window->prepareForShutdown();
    window.reset();

    const auto messages = launchpad().getMessages();
    ASSERT_GE (messages.size(), 2u);
    EXPECT_EQ (messages[messages.size() - 2], bytesOf (glow::surfaceFillMessage ({ 0, 0, 0 })));
    EXPECT_EQ (messages.back(), bytesOf (glow::progModeMessage (0)));
    EXPECT_EQ (launchpad().getMode(), LaunchpadEmulator::Mode::live);
    EXPECT_TRUE (hasLineContaining (log.take(), "Shutdown: Launchpad blanked"));
}

// A choice reaches its settings file within a statistics window, so that a process killed
// outright loses none; a window without a change writes nothing.
TEST_F (AppWindowTest, ChangedSettingsAreWrittenWithinAStatisticsWindowAndOnlyThen)
{
    startTakenOver();
    const auto audioFile = SettingsFolder::file (".settings");
    const auto dawFile = SettingsFolder::file (".mcu");
    tick (Scheduler::statisticsTicks);
    ASSERT_TRUE (audioFile.deleteFile());
    ASSERT_TRUE (dawFile.deleteFile());

    tick (Scheduler::statisticsTicks);
    EXPECT_FALSE (audioFile.existsAsFile());
    EXPECT_FALSE (dawFile.existsAsFile());

    setParameter (ids::orientation, 2.0f);
    window->getDawSettings().setValue (settingsKeys::dawPortName, "Port X");
    tick (Scheduler::statisticsTicks);

    juce::PropertiesFile audioSettings (audioFile, SettingsFolder::options (".settings"));
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (audioSettings.getValue ("filterState")));
    glow::AppProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getOrientation(), Orientation::leftToRight);

    juce::PropertiesFile dawSettings (dawFile, SettingsFolder::options (".mcu"));
    EXPECT_EQ (dawSettings.getValue (settingsKeys::dawPortName), "Port X");
}
