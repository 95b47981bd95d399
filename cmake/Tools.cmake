# SPDX-License-Identifier: GPL-3.0-or-later
# Command-line tools in tools/<name>/: each folder with a main.cpp becomes the executable
# glowstack-<name>, linked against the Glowstack library and the usage text handling they share
# (tools/common). GLOWSTACK_TOOL_TARGETS lists the tools this configuration builds.
file(GLOB tool_mains CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/*/main.cpp")

# --help and a wrong command line, the same in every tool; plain C++, apart from the Glowstack library.
file(GLOB glowstack_tool_usage_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tools/common/*.cpp"
    "${PROJECT_SOURCE_DIR}/tools/common/*.h")
add_library(GlowstackToolUsage STATIC ${glowstack_tool_usage_sources})
glowstack_set_warnings(${glowstack_tool_usage_sources})
target_include_directories(GlowstackToolUsage PUBLIC "${PROJECT_SOURCE_DIR}")
target_compile_features(GlowstackToolUsage PUBLIC cxx_std_17)
set(GLOWSTACK_TOOL_TARGETS "")

# The simulator and the tone tool run on JACK.
set(glowstack_jack_tools sim tone)

# The sequencer tools are a Launchpad and a DAW on the real ALSA sequencer: Linux only.
set(glowstack_alsa_tools seq-launchpad seq-daw)
set(GLOWSTACK_HAS_ALSA OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(GLOWSTACK_ALSA IMPORTED_TARGET alsa)
    if(GLOWSTACK_ALSA_FOUND)
        set(GLOWSTACK_HAS_ALSA ON)
    else()
        message(STATUS "ALSA not found (libasound2-dev): skipping glowstack-seq-launchpad and glowstack-seq-daw")
    endif()
endif()

foreach(tool_main IN LISTS tool_mains)
    get_filename_component(tool_dir "${tool_main}" DIRECTORY)
    get_filename_component(tool_name "${tool_dir}" NAME)
    if(NOT GLOWSTACK_HAS_JACK AND tool_name IN_LIST glowstack_jack_tools)
        continue()
    endif()
    if(NOT GLOWSTACK_HAS_ALSA AND tool_name IN_LIST glowstack_alsa_tools)
        continue()
    endif()
    file(GLOB tool_sources CONFIGURE_DEPENDS "${tool_dir}/*.cpp" "${tool_dir}/*.h")
    add_executable(glowstack-${tool_name} ${tool_sources})
    glowstack_set_warnings(${tool_sources})
    target_link_libraries(glowstack-${tool_name} PRIVATE Glowstack GlowstackToolUsage)
    list(APPEND GLOWSTACK_TOOL_TARGETS glowstack-${tool_name})
endforeach()

# The simulator is the app on emulated devices.
if(TARGET glowstack-sim)
    target_link_libraries(glowstack-sim PRIVATE GlowstackEmulation)
endif()

# The sequencer client both sequencer tools share (tools/seq, no tool of its own), with the
# simulator's state files and command pipe for the Launchpad.
if(GLOWSTACK_HAS_ALSA)
    file(GLOB glowstack_sequencer_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/tools/seq/*.cpp"
        "${PROJECT_SOURCE_DIR}/tools/seq/*.h")
    set(glowstack_sim_shared_sources
        "${PROJECT_SOURCE_DIR}/tools/sim/LaunchpadStateFiles.cpp"
        "${PROJECT_SOURCE_DIR}/tools/sim/NamedPipeReader.cpp")

    add_library(GlowstackSequencer STATIC ${glowstack_sequencer_sources} ${glowstack_sim_shared_sources})
    glowstack_set_warnings(${glowstack_sequencer_sources} ${glowstack_sim_shared_sources})
    target_link_libraries(GlowstackSequencer PUBLIC GlowstackEmulation PkgConfig::GLOWSTACK_ALSA)

    target_link_libraries(glowstack-seq-launchpad PRIVATE GlowstackSequencer)
    target_link_libraries(glowstack-seq-daw PRIVATE GlowstackSequencer)
endif()
