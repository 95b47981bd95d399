# SPDX-License-Identifier: GPL-3.0-or-later
# The emulated devices: the Launchpad emulator, the virtual MIDI port layer that puts it and a
# virtual DAW port behind the app's port seam, and the raw MIDI byte parser of the simulator's
# pipes. Built as `GlowstackEmulation` for the tests, glowstack-sim and the fuzzers; the app that
# ships (`Glowstack`) contains none of it.
file(GLOB glowstack_emulation_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/emulation/*.cpp"
    "${PROJECT_SOURCE_DIR}/emulation/*.h")

add_library(GlowstackEmulation STATIC ${glowstack_emulation_sources})
glowstack_set_warnings(${glowstack_emulation_sources})
target_link_libraries(GlowstackEmulation PUBLIC Glowstack)
