# SPDX-License-Identifier: GPL-3.0-or-later
# Linux builds made with GCC or clang are built as Debian builds its packages, with the hardening
# flags that `dpkg-buildflags` gives on Debian 12 (DEB_BUILD_MAINT_OPTIONS=hardening=+all): checked
# versions of the C library's string and memory functions, stack protectors, format string checks,
# and a relocation table that is resolved at start and then made read-only. The flags apply to
# everything compiled here, JUCE's module sources included, which are part of the same binary.
#
# Builds are reproducible: the source and build folders are mapped to fixed names in what the
# compiler writes (__FILE__, debug information), so the binary does not depend on where the checkout
# and the build folder are. scripts/build sets SOURCE_DATE_EPOCH, from which the compiler takes
# __DATE__ and __TIME__.
#
# Sanitizer and fuzzing builds bring their own instrumentation and keep their paths; a Debug build
# has no optimisation, which the checked functions need, so it is not fortified.
option(GLOWSTACK_HARDENING "Build with Debian's hardening flags and reproducible paths (Linux)" ON)

if(NOT GLOWSTACK_HARDENING OR GLOWSTACK_SANITIZE OR GLOWSTACK_FUZZ
   OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"
   OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
endif()

set(glowstack_optimised "$<NOT:$<CONFIG:Debug>>")
add_compile_options(
    "$<${glowstack_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong
    -Wformat -Werror=format-security
    # The more specific build folder last: the last matching map wins.
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
add_link_options(-Wl,-z,relro -Wl,-z,now)
message(STATUS "Glowstack: hardened build (fortified, stack protector, relro and bindnow), reproducible paths")
