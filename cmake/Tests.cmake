# SPDX-License-Identifier: GPL-3.0-or-later
# One test executable for the whole tree: tests/<subsystem>/<Class>Tests.cpp, plus one main that
# owns JUCE's start-up. ctest lists every GoogleTest case on its own.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE glowstack_test_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tests/*.cpp"
    "${PROJECT_SOURCE_DIR}/tests/*.h")

add_executable(GlowstackTests ${glowstack_test_sources})
glowstack_set_warnings(${glowstack_test_sources})
target_link_libraries(GlowstackTests PRIVATE Glowstack GlowstackEmulation GTest::gtest GTest::gmock)

# The tests run the command-line tools as a user would.
add_dependencies(GlowstackTests glowstack-replay)
target_compile_definitions(GlowstackTests PRIVATE GLOWSTACK_REPLAY_PATH="$<TARGET_FILE:glowstack-replay>")

gtest_discover_tests(GlowstackTests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "GLOWSTACK_TEST=1")

# Reference images live in the source tree; what a failing comparison rendered goes to the build.
target_compile_definitions(GlowstackTests PRIVATE
    GLOWSTACK_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/ui/golden"
    GLOWSTACK_GOLDEN_FAILURE_DIR="${CMAKE_BINARY_DIR}/golden-failures")
