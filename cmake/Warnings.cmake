# SPDX-License-Identifier: GPL-3.0-or-later
# High warnings for Glowstack's own sources only. JUCE's module sources are compiled into the same
# library, so the flags are set per source file rather than on the target.
function(glowstack_set_warnings)
    if(MSVC)
        set(flags /W4)
        if(GLOWSTACK_WERROR)
            list(APPEND flags /WX)
        endif()
    else()
        set(flags -Wall -Wextra -Wpedantic)
        if(GLOWSTACK_WERROR)
            list(APPEND flags -Werror)
        endif()
    endif()

    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()
