// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings files and the log live on Linux, and the move of the settings files that an
// earlier build kept in ~/.Glowstack Launchpad Mini MK3, with the log it kept in JUCE's log folder.
// The folders and the move at start are Linux's; the moves between two given folders are not.
#include "log/Log.h"
#include "settings/SettingsFolder.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
using namespace glow;
using namespace glow::test;

// Checks which folder the settings and the log belong in, and what a move does to the files at
// both ends. Most tests work in a temporary root with an old and a new folder, call one move
// function and compare the line it returns with the files left behind. The tests that depend on
// the environment set XDG_CONFIG_HOME for a scope first, since the folders are worked out from it
// at each call. The last test goes through a real window start, exit and second start.
const juce::String settingsFileName = "Glowstack Launchpad Mini MK3.settings";
const juce::String dawSettingsFileName = "Glowstack Launchpad Mini MK3.mcu";

#if JUCE_LINUX || JUCE_BSD
// Sets XDG_CONFIG_HOME (or unsets it, given nothing) for one scope.
class ScopedConfigHome
{
public:
    // No value and an empty string are different cases here: the first removes the variable, the
    // second leaves it defined but empty.
    explicit ScopedConfigHome (std::optional<juce::String> value)
    {
        // Copied into a string before set() runs, because the pointer from getenv may not survive
        // a setenv.
        if (const auto* old = std::getenv ("XDG_CONFIG_HOME"))
            previous = juce::String (old);

        set (value);
    }

    // If the variable was not set before, previous is empty and this unsets it again.
    ~ScopedConfigHome() { set (previous); }

private:
    static void set (const std::optional<juce::String>& value)
    {
        // The 1 makes setenv replace a value that is already there; with 0 the old one would stay.
        if (value)
            ::setenv ("XDG_CONFIG_HOME", value->toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    std::optional<juce::String> previous;
};

// A settings file in the XML form of a JUCE PropertiesFile, with one value. The port name goes in
// unescaped, so it must hold no quotes, ampersands or angle brackets.
juce::String dawSettingsText (const juce::String& portName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"mcuPortName\" val=\"" + portName + "\"/>\n</PROPERTIES>\n";
}
#endif

class SettingsMoveTest : public ::testing::Test
{
protected:
    // createTempFile picks an unused name and creates nothing, so neither folder exists until a
    // test writes into it.
    void SetUp() override { root = juce::File::createTempFile ("settings-move"); }
    void TearDown() override { root.deleteRecursively(); }

    juce::File from() const { return root.getChildFile (".Glowstack Launchpad Mini MK3"); }
    // Two levels below the root, so a move has to make the parent folder as well.
    juce::File to() const { return root.getChildFile ("config/Glowstack Launchpad Mini MK3"); }

    // A failed ASSERT returns from this helper alone, and the test goes on with its next line.
    static void write (const juce::File& file, const juce::String& text)
    {
        // Makes the missing parents too, so callers need not prepare a folder.
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File root;
};
} // namespace

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
TEST (SettingsFolder, FollowsTheXdgConfigHome)
{
    const auto home = juce::File ("~");
    struct Case
    {
        std::optional<juce::String> configHome;
        juce::File expected;
    };
    // An unset, an empty and a relative value all fall back to ~/.config; an absolute path is
    // taken as it is, space included.
    const Case cases[] = {
        { std::nullopt, home.getChildFile (".config/Glowstack Launchpad Mini MK3") },
        { juce::String(), home.getChildFile (".config/Glowstack Launchpad Mini MK3") },
        { juce::String ("relative/config"), home.getChildFile (".config/Glowstack Launchpad Mini MK3") },
        { juce::String ("/srv/user config"), juce::File ("/srv/user config/Glowstack Launchpad Mini MK3") },
    };

    for (const auto& c : cases)
    {
        // Lives for one round of the loop, and must come before the calls below, which read the
        // variable.
        const ScopedConfigHome configHome (c.configHome);
        SCOPED_TRACE (c.configHome.value_or ("(unset)"));
        EXPECT_EQ (SettingsFolder::folder(), c.expected);
        EXPECT_EQ (SettingsFolder::file (".settings"), c.expected.getChildFile (settingsFileName));
        EXPECT_EQ (SettingsFolder::file (".mcu"), c.expected.getChildFile (dawSettingsFileName));
        EXPECT_EQ (standaloneLogFile(), c.expected.getChildFile ("Glowstack Launchpad Mini MK3.log"));
    }

    // Checked outside the loop, with the variable back at its own value: the old folder sits
    // directly in the home folder.
    EXPECT_EQ (SettingsFolder::legacyFolder(), home.getChildFile (".Glowstack Launchpad Mini MK3"));
}
#endif

//==============================================================================
TEST_F (SettingsMoveTest, MovesBothFilesAndRemovesTheEmptyOldFolder)
{
    write (from().getChildFile (settingsFileName), "settings");
    write (from().getChildFile (dawSettingsFileName), "mcu");

    const auto line = SettingsFolder::moveSettingsFiles (from(), to());

    EXPECT_EQ (line, "NOTE: settings of an earlier version moved " + from().getFullPathName() + " " + arrow + " " + to().getFullPathName());
    EXPECT_EQ (to().getChildFile (settingsFileName).loadFileAsString(), "settings");
    EXPECT_EQ (to().getChildFile (dawSettingsFileName).loadFileAsString(), "mcu");
    // The old folder goes because the move left it empty; the next test holds the opposite case.
    EXPECT_FALSE (from().exists());
}

TEST_F (SettingsMoveTest, MovesWhatThereIsAndKeepsAnOldFolderWithOtherFiles)
{
    write (from().getChildFile (dawSettingsFileName), "mcu");
    // A file the move does not know. It has to stay, and it keeps the old folder from being
    // removed.
    write (from().getChildFile ("notes.txt"), "mine");

    EXPECT_TRUE (SettingsFolder::moveSettingsFiles (from(), to()).startsWith ("NOTE: "));
    EXPECT_EQ (to().getChildFile (dawSettingsFileName).loadFileAsString(), "mcu");
    EXPECT_FALSE (to().getChildFile (settingsFileName).exists());
    EXPECT_EQ (from().getChildFile ("notes.txt").loadFileAsString(), "mine");
    EXPECT_FALSE (from().getChildFile (dawSettingsFileName).exists());
}

TEST_F (SettingsMoveTest, NeverTouchesANewFolderThatHoldsSettings)
{
    // Either file in the new folder means a newer build has run: the old files are left alone,
    // even one the new folder lacks.
    for (const auto& newer : { settingsFileName, dawSettingsFileName })
    {
        SCOPED_TRACE (newer);
        // Clears the files of the round before; otherwise the second round would find both files
        // in the new folder and test nothing new.
        root.deleteRecursively();
        write (from().getChildFile (settingsFileName), "old settings");
        write (from().getChildFile (dawSettingsFileName), "old mcu");
        write (to().getChildFile (newer), "newer");

        EXPECT_EQ (SettingsFolder::moveSettingsFiles (from(), to()), juce::String());
        EXPECT_EQ (to().getChildFile (newer).loadFileAsString(), "newer");
        // One file in the new folder and two in the old: nothing was copied across, not even the
        // file the new folder lacks.
        EXPECT_EQ (to().getNumberOfChildFiles (juce::File::findFiles), 1);
        EXPECT_EQ (from().getNumberOfChildFiles (juce::File::findFiles), 2);
    }
}

TEST_F (SettingsMoveTest, NothingToMoveLogsNothing)
{
    // First the old folder is missing altogether, then it exists but holds no settings file. Both
    // give an empty line.
    EXPECT_EQ (SettingsFolder::moveSettingsFiles (from(), to()), juce::String());
    write (from().getChildFile ("notes.txt"), "not settings");
    EXPECT_EQ (SettingsFolder::moveSettingsFiles (from(), to()), juce::String());
    // The new folder is made when there is something to move, not before.
    EXPECT_FALSE (to().exists());
}

TEST_F (SettingsMoveTest, AFolderThatCannotBeMadeLeavesTheOldFilesInPlace)
{
    write (from().getChildFile (dawSettingsFileName), "mcu");
    // A plain file takes the path of the new folder, so creating the folder fails whatever rights
    // the user has.
    write (to(), "a file where the folder belongs");

    const auto line = SettingsFolder::moveSettingsFiles (from(), to());

    EXPECT_TRUE (line.startsWith ("WARNING: settings of an earlier version not moved ")) << line;
    EXPECT_EQ (from().getChildFile (dawSettingsFileName).loadFileAsString(), "mcu");
}

//==============================================================================
TEST_F (SettingsMoveTest, TheEarlierLogGoesBeforeWhatTheNewLogHolds)
{
    // The log gets a folder to itself, so the test can see that the emptied folder is removed too.
    const auto earlier = root.getChildFile ("logs/Glowstack Launchpad Mini MK3.log");
    const auto log = to().getChildFile ("Glowstack Launchpad Mini MK3.log");

    // The logger may have opened the new log (with this start's banner) before the move, or not.
    for (const juce::String current : { "", "banner\r\n" })
    {
        SCOPED_TRACE (current);
        root.deleteRecursively();
        write (earlier, "earlier\r\n");
        if (current.isNotEmpty())
            write (log, current);

        EXPECT_EQ (SettingsFolder::moveLogFile (earlier, log), "NOTE: log of an earlier version moved " + earlier.getFullPathName() + " " + arrow + " " + log.getFullPathName());
        // The older lines come first: with a banner already written, the result is "earlier" and
        // then "banner". Appending the old log to the new one would turn them round.
        EXPECT_EQ (log.loadFileAsString(), "earlier\r\n" + current);
        EXPECT_FALSE (earlier.getParentDirectory().exists());
    }
}

TEST_F (SettingsMoveTest, ALogThatIsAlreadyTheNewOneOrMissingStaysAsItIs)
{
    const auto log = to().getChildFile ("Glowstack Launchpad Mini MK3.log");
    EXPECT_EQ (SettingsFolder::moveLogFile (from().getChildFile ("none.log"), log), juce::String());
    // A missing earlier log must not leave an empty new one behind.
    EXPECT_FALSE (log.exists());

    write (log, "lines\r\n");
    // Source and target are the same file. Treating this as a move could double its lines or
    // delete the one copy, so nothing may happen.
    EXPECT_EQ (SettingsFolder::moveLogFile (log, log), juce::String());
#if ! JUCE_WINDOWS // a link needs privileges there
    // The link points at the parent of the new folder, so the path below names the same log by a
    // different spelling. Comparing path names alone would take it for another file.
    const auto linked = root.getChildFile ("linked config");
    ASSERT_TRUE (to().getParentDirectory().createSymbolicLink (linked, false));
    EXPECT_EQ (SettingsFolder::moveLogFile (linked.getChildFile ("Glowstack Launchpad Mini MK3/Glowstack Launchpad Mini MK3.log"), log), juce::String());
#endif
    EXPECT_EQ (log.loadFileAsString(), "lines\r\n");
}

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
// The earlier build's log was in ~/.config whatever $XDG_CONFIG_HOME said; the new one follows it.
// Whatever it says, the earlier lines end up in the new log, and a line says so when they moved.
TEST_F (SettingsMoveTest, TheEarlierLogJoinsTheNewLogForEveryConfigHome)
{
    const auto home = juce::File ("~");
    const auto homeConfig = home.getChildFile (".config");
    const auto linkedConfig = root.getChildFile ("linked config");
    ASSERT_TRUE (homeConfig.createDirectory().wasOk());
    ASSERT_TRUE (root.createDirectory().wasOk());
    ASSERT_TRUE (homeConfig.createSymbolicLink (linkedConfig, false));

    struct Case
    {
        std::optional<juce::String> configHome;
        bool logMoves;
    };
    // In the first six cases the new log is the earlier log itself, reached by fallback, by its
    // plain path, with a trailing slash or through a link. Just the last one names a different
    // folder, so there the log has to move.
    const Case cases[] = {
        { std::nullopt, false },
        { juce::String(), false },
        { juce::String ("relative/config"), false },
        { homeConfig.getFullPathName(), false },
        { homeConfig.getFullPathName() + "/", false },
        { linkedConfig.getFullPathName(), false },
        { root.getChildFile ("elsewhere").getFullPathName(), true },
    };

    // moveLegacyFiles() hands back no line to check here; what it did is read from the logger.
    LogCapture log;
    juce::Logger::setCurrentLogger (&log);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.configHome.value_or ("(unset)"));
        // Set before any folder is asked for, since SettingsFolder::folder() follows the variable.
        const ScopedConfigHome configHome (c.configHome);
        SettingsFolder::folder().deleteRecursively();
        SettingsFolder::legacyLogFile().getParentDirectory().deleteRecursively();
        write (SettingsFolder::legacyFolder().getChildFile (dawSettingsFileName), "mcu");
        write (SettingsFolder::legacyLogFile(), "earlier\r\n");

        SettingsFolder::moveLegacyFiles();

        const auto lines = log.take();
        // The settings file moves in every case and gives one line; the log adds a second one
        // where it moves.
        ASSERT_EQ (lines.size(), c.logMoves ? 2 : 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (hasLineContaining (lines, "settings of an earlier version moved"));
        if (c.logMoves)
        {
            EXPECT_TRUE (hasLinesInOrder (lines, { "settings of an earlier version moved", "log of an earlier version moved " + SettingsFolder::legacyLogFile().getFullPathName() }));
        }
        EXPECT_EQ (standaloneLogFile().loadFileAsString(), "earlier\r\n");
        // Where both names mean one file, it must still exist; after a real move the old one is
        // gone.
        EXPECT_EQ (SettingsFolder::legacyLogFile().exists(), ! c.logMoves);
    }

    juce::Logger::setCurrentLogger (nullptr);
    homeConfig.deleteRecursively();
}

//==============================================================================
// A user of an earlier build starts this one: the window reads the settings it left, from the new
// folder, and says once that it moved them.
class SettingsMoveAtStartTest : public AppWindowFixture
{
};

TEST_F (SettingsMoveAtStartTest, TheWindowStartsWithTheMovedSettings)
{
    const auto configHome = juce::File::createTempFile ("config-home");
    // Stays in scope for both starts, so the second one looks in the folder the first one filled.
    const ScopedConfigHome scoped (configHome.getFullPathName());
    const auto legacy = SettingsFolder::legacyFolder();
    ASSERT_TRUE (legacy.createDirectory().wasOk());
    // Just the DAW settings are left by the earlier build, so the other settings file found later
    // can only have come from the window.
    ASSERT_TRUE (legacy.getChildFile (dawSettingsFileName).replaceWithText (dawSettingsText ("Old DAW Port")));

    start (false);

    const auto moved = configHome.getChildFile ("Glowstack Launchpad Mini MK3");
    // Compares the whole log, so a second note or a stray warning would fail the test.
    EXPECT_EQ (log.take(), juce::StringArray ("NOTE: settings of an earlier version moved " + legacy.getFullPathName() + " " + arrow + " " + moved.getFullPathName()));
    EXPECT_EQ (window->getDawSettings().getValue (settingsKeys::dawPortName), "Old DAW Port");
    EXPECT_EQ (window->getDawSettings().getFile(), moved.getChildFile (dawSettingsFileName));
    EXPECT_FALSE (legacy.exists());

    window.reset();
    EXPECT_TRUE (moved.getChildFile (settingsFileName).existsAsFile()); // written at exit, beside the moved one
    // Empties the log, so that the check below hears the second start alone.
    log.take();

    start (false); // the second start has nothing to move
    EXPECT_TRUE (log.take().isEmpty());
    // The window writes its settings as it closes, so it goes before the folder is deleted.
    window.reset();
    configHome.deleteRecursively();
}
#endif
