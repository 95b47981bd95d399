# SPDX-License-Identifier: GPL-3.0-or-later
# One test executable for the whole tree: tests/<subsystem>/<Class>Tests.cpp, plus one main that
# owns JUCE's start-up. ctest lists every GoogleTest case on its own.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE glowstack_test_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tests/*.cpp"
    "${PROJECT_SOURCE_DIR}/tests/*.h")

# The tools' tests run them through /bin/sh, which Windows lacks.
if(WIN32)
    list(FILTER glowstack_test_sources EXCLUDE REGEX "/tests/tools/(ReplayTests|ToolUsageTests|ToolRun)\\.(cpp|h)$")
endif()

# The sequencer codec's tests need ALSA's library, as the sequencer tools do.
if(NOT TARGET GlowstackSequencer)
    list(FILTER glowstack_test_sources EXCLUDE REGEX "/tests/tools/MidiEventCodecTests\\.cpp$")
endif()

# The tone tool's command line is read by the tests as by the tool, with no JACK server.
set(glowstack_tone_options_sources "${PROJECT_SOURCE_DIR}/tools/tone/ToneOptions.cpp")

add_executable(GlowstackTests ${glowstack_test_sources} ${glowstack_tone_options_sources})
glowstack_set_warnings(${glowstack_test_sources} ${glowstack_tone_options_sources})
target_link_libraries(GlowstackTests PRIVATE Glowstack GlowstackEmulation GTest::gtest GTest::gmock)
if(TARGET GlowstackSequencer)
    target_link_libraries(GlowstackTests PRIVATE GlowstackSequencer)
endif()

# The tests run the command-line tools as a user would: every tool this configuration builds (the
# names, space-separated, in the folder they are built in).
add_dependencies(GlowstackTests ${GLOWSTACK_TOOL_TARGETS})
list(JOIN GLOWSTACK_TOOL_TARGETS " " glowstack_tool_names)
target_compile_definitions(GlowstackTests PRIVATE
    GLOWSTACK_REPLAY_PATH="$<TARGET_FILE:glowstack-replay>"
    GLOWSTACK_TOOL_DIR="$<TARGET_FILE_DIR:glowstack-replay>"
    GLOWSTACK_TOOLS="${glowstack_tool_names}")

# The reference images are drawn by JUCE's renderer on Linux; macOS and Windows draw text and
# edges with their own, pixel for pixel differently, so those comparisons run on Linux only.
set(glowstack_test_filter "*")
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(glowstack_test_filter "-GoldenImage.*")
endif()

gtest_discover_tests(GlowstackTests
    TEST_FILTER "${glowstack_test_filter}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "GLOWSTACK_TEST=1")

# Reference images live in the source tree; what a failing comparison rendered goes to the build.
target_compile_definitions(GlowstackTests PRIVATE
    GLOWSTACK_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/ui/golden"
    GLOWSTACK_GOLDEN_FAILURE_DIR="${CMAKE_BINARY_DIR}/golden-failures")
