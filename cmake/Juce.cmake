# SPDX-License-Identifier: GPL-3.0-or-later
# Where JUCE comes from:
#  - by default the JUCE that Debian ships (juce-modules-source, 7.0.5). Debian's version file
#    accepts only the exact version.
#  - with -DJUCE_SOURCE_DIR=<path to a JUCE checkout>, that folder (the macOS and Windows builds
#    use a JUCE 8 checkout this way).
set(JUCE_SOURCE_DIR "" CACHE PATH "A JUCE source folder to build against instead of the installed JUCE")

if(JUCE_SOURCE_DIR)
    add_subdirectory("${JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
endif()
