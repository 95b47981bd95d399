# SPDX-License-Identifier: GPL-3.0-or-later
# -DGLOWSTACK_FUZZ=ON (with clang): the libFuzzer targets in fuzz/, one executable
# glowstack-fuzz-<name> per fuzz/<Name>Fuzzer.cpp. Everything in the build, JUCE's modules included,
# is compiled with AddressSanitizer and UndefinedBehaviorSanitizer; only Glowstack's own sources
# and the fuzz targets carry the coverage instrumentation that guides the fuzzer, so its search is
# not spent inside JUCE. scripts/fuzz configures, builds and runs them in build-fuzz/.
option(GLOWSTACK_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(NOT GLOWSTACK_FUZZ)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLOWSTACK_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
endif()

if(GLOWSTACK_SANITIZE)
    message(FATAL_ERROR "GLOWSTACK_FUZZ brings its own sanitizers; leave GLOWSTACK_SANITIZE empty")
endif()

set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)

target_compile_options(Glowstack PRIVATE ${fuzz_sanitizers})
target_link_options(Glowstack INTERFACE -fsanitize=address,undefined)
target_compile_options(GlowstackEmulation PRIVATE ${fuzz_sanitizers})
set_property(SOURCE ${glowstack_sources} ${glowstack_emulation_sources} APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)

file(GLOB fuzz_target_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/*Fuzzer.cpp")
file(GLOB fuzz_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/*.h")

foreach(fuzz_source IN LISTS fuzz_target_sources)
    # DawInboundFuzzer.cpp becomes glowstack-fuzz-daw-inbound.
    get_filename_component(fuzz_name "${fuzz_source}" NAME_WE)
    string(REGEX REPLACE "Fuzzer$" "" fuzz_name "${fuzz_name}")
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1-\\2" fuzz_name "${fuzz_name}")
    string(TOLOWER "${fuzz_name}" fuzz_name)

    set(fuzz_target glowstack-fuzz-${fuzz_name})
    add_executable(${fuzz_target} "${fuzz_source}" ${fuzz_headers})
    glowstack_set_warnings("${fuzz_source}" ${fuzz_headers})
    target_compile_options(${fuzz_target} PRIVATE ${fuzz_sanitizers} -fsanitize=fuzzer)
    target_link_options(${fuzz_target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${fuzz_target} PRIVATE Glowstack GlowstackEmulation)
endforeach()
