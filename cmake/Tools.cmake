# SPDX-License-Identifier: GPL-3.0-or-later
# Command-line tools in tools/<name>/: each folder with a main.cpp becomes the executable
# glowstack-<name>, linked against the Glowstack library.
file(GLOB tool_mains CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/*/main.cpp")

# The simulator and the tone tool run on JACK.
set(glowstack_jack_tools sim tone)

foreach(tool_main IN LISTS tool_mains)
    get_filename_component(tool_dir "${tool_main}" DIRECTORY)
    get_filename_component(tool_name "${tool_dir}" NAME)
    if(NOT GLOWSTACK_HAS_JACK AND tool_name IN_LIST glowstack_jack_tools)
        continue()
    endif()
    file(GLOB tool_sources CONFIGURE_DEPENDS "${tool_dir}/*.cpp" "${tool_dir}/*.h")
    add_executable(glowstack-${tool_name} ${tool_sources})
    glowstack_set_warnings(${tool_sources})
    target_link_libraries(glowstack-${tool_name} PRIVATE Glowstack)
endforeach()

# The simulator is the app on emulated devices.
if(TARGET glowstack-sim)
    target_link_libraries(glowstack-sim PRIVATE GlowstackEmulation)
endif()
