# SPDX-License-Identifier: GPL-3.0-or-later
# The Inter fonts the app embeds, for builds outside Debian (the macOS and Windows jobs of
# .github/workflows/build.yml): the same files as Debian 12's package fonts-inter, which
# scripts/setup installs on Linux, taken from that package with CMake alone.
#   cmake -DDESTINATION=<folder> -P .ci/fetch-inter.cmake
# leaves Inter-Regular.otf and Inter-Medium.otf in <folder>, for -DGLOWSTACK_INTER_DIR=<folder>.
cmake_minimum_required(VERSION 3.22)

if(NOT DESTINATION)
    message(FATAL_ERROR "usage: cmake -DDESTINATION=<folder> -P .ci/fetch-inter.cmake")
endif()

set(package_url "https://deb.debian.org/debian/pool/main/f/fonts-inter/fonts-inter_4.0%7Ebeta7%2Bds-1_all.deb")
set(package_sha256 6afd9014550e04b58bccf64b94f92ae1dbfd8018489b92de835408970234c24c)
set(work "${DESTINATION}/.fetch")

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(DOWNLOAD "${package_url}" "${work}/fonts-inter.deb"
    EXPECTED_HASH SHA256=${package_sha256}
    TLS_VERIFY ON
    STATUS status)
list(GET status 0 code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "Downloading ${package_url} failed: ${status}")
endif()

# A .deb is an ar archive around data.tar.xz; CMake's archive support reads both.
file(ARCHIVE_EXTRACT INPUT "${work}/fonts-inter.deb" DESTINATION "${work}")
file(ARCHIVE_EXTRACT INPUT "${work}/data.tar.xz" DESTINATION "${work}"
    PATTERNS "*/Inter-Regular.otf" "*/Inter-Medium.otf")

foreach(font IN ITEMS Inter-Regular.otf Inter-Medium.otf)
    file(COPY "${work}/usr/share/fonts/opentype/inter/${font}" DESTINATION "${DESTINATION}")
endforeach()
file(REMOVE_RECURSE "${work}")
message(STATUS "Inter 4.0~beta7 in ${DESTINATION}")
