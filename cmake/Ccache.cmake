# SPDX-License-Identifier: GPL-3.0-or-later
# Use ccache when it is installed. JUCE expands __DATE__ and __TIME__, which would defeat the cache
# unless ccache is told to ignore them. Paths are hashed relative to the project, so that two checkouts
# of the project share one cache.
find_program(CCACHE_PROGRAM ccache)

if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 "${CCACHE_PROGRAM}")
    message(STATUS "Glowstack: compiling through ${CCACHE_PROGRAM}")
endif()
