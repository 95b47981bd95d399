# SPDX-License-Identifier: GPL-3.0-or-later
# JUCE's core module expands __DATE__ and __TIME__ (Time::getCompilationDate), which the compiler
# takes from SOURCE_DATE_EPOCH when it is set (scripts/build sets the last commit's time). The build
# tool does not see an environment variable, so the sources that expand them are also given its
# value as a definition: they are compiled again when it changes, and an object made for another
# time is never kept. JUCE 8 keeps the two macros in a source of their own; JUCE 7 in the module's
# one source. The value is read at each configure, which scripts/build runs before it builds.
get_target_property(glowstack_juce_core_sources juce_core INTERFACE_JUCE_MODULE_SOURCES)
if(NOT glowstack_juce_core_sources)
    message(WARNING "JUCE's core module lists no sources: a build after a new commit may keep the time of an earlier one")
    return()
endif()
set(glowstack_dated_sources ${glowstack_juce_core_sources})
list(FILTER glowstack_dated_sources INCLUDE REGEX "CompilationTime")
if(NOT glowstack_dated_sources)
    set(glowstack_dated_sources ${glowstack_juce_core_sources})
endif()

set(glowstack_source_date "")
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(glowstack_source_date "GLOWSTACK_SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")
endif()
set_source_files_properties(${glowstack_dated_sources} PROPERTIES COMPILE_DEFINITIONS "${glowstack_source_date}")
