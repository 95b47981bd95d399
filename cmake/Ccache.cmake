# SPDX-License-Identifier: GPL-3.0-or-later
# Use ccache when it is installed. JUCE expands __DATE__ and __TIME__, which would defeat the cache
# unless ccache is told to ignore them, or SOURCE_DATE_EPOCH fixes them (see ccache-launcher.in).
# Paths are hashed relative to the project, so that two checkouts of the project share one cache.
#
# The launcher is one program, a small script generated into the build folder that sets ccache's
# options and runs it: CMake hands the launcher on to sub-builds as a single argument (JUCE's
# source tree builds its juceaide tool that way), so a launcher that is a command with arguments
# would reach them split apart. The script needs a POSIX shell; elsewhere ccache is left out.
find_program(CCACHE_PROGRAM ccache)

if(CCACHE_PROGRAM AND CMAKE_HOST_UNIX)
    set(GLOWSTACK_CCACHE_LAUNCHER "${CMAKE_BINARY_DIR}/ccache-launcher")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/ccache-launcher.in" "${GLOWSTACK_CCACHE_LAUNCHER}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${GLOWSTACK_CCACHE_LAUNCHER}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${GLOWSTACK_CCACHE_LAUNCHER}")
    message(STATUS "Glowstack: compiling through ${CCACHE_PROGRAM}")
endif()
