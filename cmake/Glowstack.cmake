# SPDX-License-Identifier: GPL-3.0-or-later
# The application. JUCE builds a plug-in in two targets: the shared-code static library `Glowstack`,
# which holds every class of the system and JUCE's modules, and the `Glowstack_Standalone` app
# that only adds JUCE's standalone wrapper (with our own application object) and links the library.
# Tests, benchmarks and tools link `Glowstack` and reuse its compiled JUCE.

juce_add_plugin(Glowstack
    PRODUCT_NAME "Glowstack"
    PLUGIN_NAME "Glowstack - Launchpad Mini MK3"
    COMPANY_NAME "Glowstack"
    BUNDLE_ID "org.glowstack.launchpadmeter"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Glwk
    PLUGIN_CODE Glmk
    FORMATS Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    MICROPHONE_PERMISSION_ENABLED TRUE
    MICROPHONE_PERMISSION_TEXT "Glowstack listens to the audio input you choose to show its level on your Launchpad.")

juce_generate_juce_header(Glowstack)

set(GLOWSTACK_SOURCE_DIRS app log settings launchpad scheduler processor engines device daw ui controls theme)

set(glowstack_sources)
foreach(dir IN LISTS GLOWSTACK_SOURCE_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${dir}/*.cpp"
        "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND glowstack_sources ${dir_sources})
endforeach()

target_sources(Glowstack PRIVATE ${glowstack_sources})
glowstack_set_warnings(${glowstack_sources})

# Headers are included with their folder, as "device/LedFrame.h".
target_include_directories(Glowstack PUBLIC "${PROJECT_SOURCE_DIR}")

# What links `Glowstack` sees the JUCE headers and the generated JuceHeader.h exactly as the
# library was compiled with them. JUCE already re-exports the library's compile definitions.
target_include_directories(Glowstack INTERFACE
    $<TARGET_PROPERTY:Glowstack,INCLUDE_DIRECTORIES>)

# JACK's headers give the app its JACK device type, and the simulator, the tone tool and the
# end-to-end suite need it; without them the rest is built and those are skipped.
set(GLOWSTACK_HAS_JACK OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GLOWSTACK_JACK IMPORTED_TARGET jack)
    if(GLOWSTACK_JACK_FOUND)
        set(GLOWSTACK_HAS_JACK ON)
    else()
        message(STATUS "JACK not found (libjack-jackd2-dev): building the app without its JACK "
                       "device type, and skipping glowstack-sim, glowstack-tone and the end-to-end suite")
    endif()
endif()

target_compile_definitions(Glowstack
    PUBLIC
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_JACK=$<BOOL:${GLOWSTACK_HAS_JACK}>
        JUCE_ALSA=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_JACK_CLIENT_NAME="Glowstack"
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1 # JUCE 8 on macOS
        JUCE_MODAL_LOOPS_PERMITTED=0)

# Debian removes JUCE's bundled copies of zlib, libpng and libjpeg; link the system's.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(GLOWSTACK_SYSTEM_LIBS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)
    target_link_libraries(Glowstack PUBLIC PkgConfig::GLOWSTACK_SYSTEM_LIBS)
endif()

target_link_libraries(Glowstack
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

# Embedded resources: the logo, the licence text and the four fonts, compiled into the `BinaryData`
# namespace. The fonts are never kept in git: scripts/setup installs them at pinned versions (Inter
# from Debian's fonts-inter, DM Mono from npm into .deps/), and they are copied into the build tree
# under the file names that give the resources their names. The order here is the order of the
# resource table. Copying with configure_file makes an edited input re-run the configure step,
# which makes JUCE regenerate the table.
set(GLOWSTACK_INTER_DIR "/usr/share/fonts/opentype/inter"
    CACHE PATH "Folder with Inter-Regular.otf and Inter-Medium.otf")
set(GLOWSTACK_DM_MONO_DIR "${PROJECT_SOURCE_DIR}/.deps/dm-mono/node_modules/@expo-google-fonts/dm-mono"
    CACHE PATH "Folder of the @expo-google-fonts/dm-mono package")

set(glowstack_resources
    "${PROJECT_SOURCE_DIR}/resources/Logo_200.png|Logo_200.png"
    "${PROJECT_SOURCE_DIR}/resources/LICENSE.txt|LICENSE.txt"
    "${GLOWSTACK_DM_MONO_DIR}/300Light/DMMono_300Light.ttf|DMMono-Light.ttf"
    "${GLOWSTACK_DM_MONO_DIR}/400Regular/DMMono_400Regular.ttf|DMMono-Regular.ttf"
    "${GLOWSTACK_INTER_DIR}/Inter-Medium.otf|Inter-Medium.ttf"
    "${GLOWSTACK_INTER_DIR}/Inter-Regular.otf|Inter-Regular.ttf")

set(glowstack_resource_copies)
foreach(entry IN LISTS glowstack_resources)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 name)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Resource ${name} not found at ${source}; run scripts/setup first")
    endif()
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/resources/${name}")
    configure_file("${source}" "${copy}" COPYONLY)
    list(APPEND glowstack_resource_copies "${copy}")
endforeach()

juce_add_binary_data(GlowstackBinaryData SOURCES ${glowstack_resource_copies})
target_link_libraries(Glowstack PUBLIC GlowstackBinaryData)
