# SPDX-License-Identifier: GPL-3.0-or-later
# -DGLOWSTACK_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer
# -DGLOWSTACK_SANITIZE=thread   ThreadSanitizer
# The flags apply to everything, JUCE's modules included, so reports cover the whole program.
set(GLOWSTACK_SANITIZE "" CACHE STRING "Sanitizer build: address (with undefined) or thread")
set_property(CACHE GLOWSTACK_SANITIZE PROPERTY STRINGS "" address thread)

if(GLOWSTACK_SANITIZE STREQUAL "address")
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
elseif(GLOWSTACK_SANITIZE STREQUAL "thread")
    set(sanitizer_flags -fsanitize=thread -g)
elseif(GLOWSTACK_SANITIZE)
    message(FATAL_ERROR "GLOWSTACK_SANITIZE must be address or thread, not ${GLOWSTACK_SANITIZE}")
endif()

if(sanitizer_flags)
    add_compile_options(${sanitizer_flags})
    add_link_options(${sanitizer_flags})
endif()
