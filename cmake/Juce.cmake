# SPDX-License-Identifier: GPL-3.0-or-later
# Where JUCE comes from, in this order:
#  - with -DGLOWSTACK_FETCH_JUCE=ON, JUCE 8.0.6 fetched from its public git repository by CMake's
#    FetchContent (set FETCHCONTENT_SOURCE_DIR_JUCE to an unpacked JUCE 8.0.6 to build offline).
#  - with -DJUCE_SOURCE_DIR=<path to a JUCE source folder>, that folder.
#  - by default the JUCE that Debian ships (juce-modules-source, 7.0.5). Debian's version file
#    accepts only the exact version.
# JUCE's own build runs a tool it compiles at configure time (juceaide), so fetched sources are
# checked against the commit of the 8.0.6 tag before CMake reads them. The fetch comes first because
# JUCE's project() leaves its folder in the cache as JUCE_SOURCE_DIR, whichever way it came.
set(JUCE_SOURCE_DIR "" CACHE PATH "A JUCE source folder to build against instead of the installed JUCE")
option(GLOWSTACK_FETCH_JUCE "Fetch JUCE 8.0.6 with FetchContent instead of using the installed JUCE" OFF)

set(GLOWSTACK_FETCHED_JUCE_VERSION 8.0.6)
set(GLOWSTACK_FETCHED_JUCE_COMMIT 51a8a6d7aeae7326956d747737ccf1575e61e209)

function(glowstack_fetch_juce)
    include(FetchContent)
    # The SOURCE_SUBDIR holds no CMakeLists.txt, so FetchContent only fetches; the folder is added
    # below, once checked, in the same way as a JUCE_SOURCE_DIR.
    FetchContent_Declare(JUCE
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG ${GLOWSTACK_FETCHED_JUCE_VERSION}
        GIT_SHALLOW TRUE
        GIT_PROGRESS TRUE
        SOURCE_SUBDIR glowstack-fetch-only)
    FetchContent_MakeAvailable(JUCE)

    if(FETCHCONTENT_SOURCE_DIR_JUCE)
        # A copy the user provides is not a clone; its version is what can be checked.
        file(STRINGS "${juce_SOURCE_DIR}/CMakeLists.txt" juce_project REGEX "^project\\(JUCE VERSION ")
        if(NOT juce_project MATCHES "VERSION ${GLOWSTACK_FETCHED_JUCE_VERSION}[ )]")
            message(FATAL_ERROR "FETCHCONTENT_SOURCE_DIR_JUCE (${juce_SOURCE_DIR}) does not hold "
                "JUCE ${GLOWSTACK_FETCHED_JUCE_VERSION}")
        endif()
    else()
        find_package(Git REQUIRED)
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse HEAD
            WORKING_DIRECTORY "${juce_SOURCE_DIR}"
            OUTPUT_VARIABLE juce_commit OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT juce_commit STREQUAL GLOWSTACK_FETCHED_JUCE_COMMIT)
            message(FATAL_ERROR "The fetched JUCE ${GLOWSTACK_FETCHED_JUCE_VERSION} is commit "
                "'${juce_commit}', not ${GLOWSTACK_FETCHED_JUCE_COMMIT}; refusing to build it")
        endif()
    endif()

    set(glowstack_juce_dir "${juce_SOURCE_DIR}" PARENT_SCOPE)
endfunction()

if(GLOWSTACK_FETCH_JUCE)
    glowstack_fetch_juce()
elseif(JUCE_SOURCE_DIR)
    set(glowstack_juce_dir "${JUCE_SOURCE_DIR}")
endif()

if(glowstack_juce_dir)
    add_subdirectory("${glowstack_juce_dir}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
    get_directory_property(juce_version DIRECTORY "${glowstack_juce_dir}" DEFINITION JUCE_VERSION)
    message(STATUS "Glowstack: JUCE ${juce_version} from ${glowstack_juce_dir}")
else()
    find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
endif()
