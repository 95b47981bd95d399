# SPDX-License-Identifier: GPL-3.0-or-later
# The simulator (tools/sim, built as glowstack-sim by Tools.cmake), the JACK tone client that the
# end-to-end suite plays into it, and the suite itself. The suite carries the ctest label "e2e":
# scripts/test runs it after the unit tests, alone, because it times a whole application.
if(NOT GLOWSTACK_HAS_JACK)
    return()
endif()

target_link_libraries(glowstack-tone PRIVATE PkgConfig::GLOWSTACK_JACK)

if(GLOWSTACK_BUILD_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)

    add_test(NAME EndToEnd
        COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tests/e2e/suite.py"
            --sim "$<TARGET_FILE:glowstack-sim>"
            --tone "$<TARGET_FILE:glowstack-tone>"
            --artifacts "${CMAKE_BINARY_DIR}/e2e")
    set_tests_properties(EndToEnd PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 600)
endif()
