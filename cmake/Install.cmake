# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules for a Linux desktop: `cmake --install build --prefix <dir>` puts the app in
# bin/glowstack, its desktop entry, icons and AppStream metainfo where desktops and software
# centres look for them (freedesktop.org layout under share/), a manual page, and the licence and
# changelog in the package's documentation folder. scripts/package turns the same tree into a .deb (Package.cmake).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

include(GNUInstallDirs)

# The identifier that ties the desktop entry, the icon and the metainfo together.
set(GLOWSTACK_APP_ID "org.glowstack.launchpadmeter")
set(glowstack_linux_dir "${PROJECT_SOURCE_DIR}/resources/linux")
set(glowstack_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/glowstack")

install(PROGRAMS "$<TARGET_FILE:Glowstack_Standalone>"
    DESTINATION "${CMAKE_INSTALL_BINDIR}"
    RENAME glowstack)

# install(PROGRAMS) never strips; do what install(TARGETS) does for `cmake --install --strip` and
# for CPack, which installs with stripping on.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/glowstack\")
    endif()")

install(FILES "${glowstack_linux_dir}/${GLOWSTACK_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${glowstack_linux_dir}/${GLOWSTACK_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Compressed as Debian wants them (gzip -9, no name or time stamp), at configure time.
foreach(source IN ITEMS changelog glowstack.1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${glowstack_linux_dir}/${source}")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/install")
    execute_process(COMMAND gzip -9 -n -c "${glowstack_linux_dir}/${source}"
        OUTPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/install/${source}.gz"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB glowstack_icons "${glowstack_linux_dir}/icons/*x*.png")
foreach(icon IN LISTS glowstack_icons)
    get_filename_component(size "${icon}" NAME_WE)
    install(FILES "${icon}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
        RENAME "${GLOWSTACK_APP_ID}.png")
endforeach()

install(FILES "${CMAKE_CURRENT_BINARY_DIR}/install/glowstack.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The licence as Debian keeps it (machine-readable copyright format): the app's own licence text,
# then where the GPL's full text is.
file(READ "${PROJECT_SOURCE_DIR}/resources/LICENSE.txt" licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/install/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Glowstack
Upstream-Contact: the Glowstack developers

Files: *
Copyright: 2026 the Glowstack developers
License: GPL-3+
 ${licence}
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in /usr/share/common-licenses/GPL-3.
")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/install/copyright" DESTINATION "${glowstack_doc_dir}")

# The changelog's newest entry must name the project's version: a new version needs its entry.
file(STRINGS "${glowstack_linux_dir}/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^glowstack \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "resources/linux/changelog starts with \"${changelog_head}\"; add an entry for ${PROJECT_VERSION}")
endif()
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/install/changelog.gz" DESTINATION "${glowstack_doc_dir}")

# So must the metainfo's newest release (the first one listed, as AppStream orders them).
set(glowstack_metainfo "${glowstack_linux_dir}/${GLOWSTACK_APP_ID}.metainfo.xml")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${glowstack_metainfo}")
file(STRINGS "${glowstack_metainfo}" metainfo_release REGEX "<release " LIMIT_COUNT 1)
if(NOT metainfo_release MATCHES "version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "The newest release in ${GLOWSTACK_APP_ID}.metainfo.xml is \"${metainfo_release}\"; "
        "add a <release> for ${PROJECT_VERSION}")
endif()
