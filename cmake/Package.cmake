# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by CPack from the install rules (Install.cmake): scripts/package.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glowstack)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "the Glowstack developers")
# Debian wants an address with the maintainer's name. The project has none to publish yet, so the
# address is in the reserved .invalid domain; a distributor sets its own.
set(GLOWSTACK_PACKAGE_MAINTAINER "the Glowstack developers <glowstack@packages.invalid>"
    CACHE STRING "The Debian package's maintainer, name and address")
set(CPACK_PACKAGE_CONTACT "${GLOWSTACK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level meters on a Launchpad Mini MK3")
set(CPACK_PACKAGE_DESCRIPTION
"Glowstack turns a Novation Launchpad Mini MK3, an 8x8 grid of RGB pads driven
over USB MIDI, into a hardware level-meter bridge beside your DAW.
.
In its Audio Meter mode it meters an audio input, one or two channels, as
meters in several styles or as a scrolling butterfly picture. In its DAW Meter
mode it shows the eight channel meters that a DAW sends as Mackie Control data
to a virtual MIDI port.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLOWSTACK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The libraries the binary links come from dpkg-shlibdeps. JUCE opens the X11 libraries and JACK
# at run time with dlopen, which dpkg-shlibdeps cannot see: without X11 there is no window, so
# those are dependencies; JACK is one of two audio back ends (ALSA is linked), so a recommendation.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")

include(CPack)
