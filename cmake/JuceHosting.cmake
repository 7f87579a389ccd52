# JUCE's modules compiled once more, for the programs that host plug-ins (wobblor-render
# and the format tests): with VST 2, VST3 and LV2 hosting, FLAC from the system and modal
# loops, none of which the plug-in side wants. Its users see the modules' headers and every
# setting they were compiled with, as JUCE's own plug-in targets pass them on.

find_package (PkgConfig REQUIRED)
pkg_check_modules (WOBBLOR_FLAC REQUIRED IMPORTED_TARGET flac)

add_library (wobblor_juce_host STATIC)

target_compile_definitions (wobblor_juce_host
    PRIVATE
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=1   # lets a test pump the message loop
        JUCE_USE_FLAC=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0)

# Found before the plug-in's VST 2 headers: the host side needs two records laid out as
# JUCE's host allocates them.
target_include_directories (wobblor_juce_host BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/cmake/vst2-host-shim)
target_include_directories (wobblor_juce_host PUBLIC ${JUCE_MODULES_DIR})

target_link_libraries (wobblor_juce_host
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_utils
    PUBLIC
        PkgConfig::WOBBLOR_FLAC
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS   # this JUCE decodes images with the system's libraries
        ${CMAKE_DL_LIBS}
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Everything it was compiled with, modules and settings, for the code that uses it (the
# same helper JUCE uses to pass a plug-in's modules on to its wrappers).
_juce_get_module_definitions (wobblor_juce_host OFF wobblor_host_definitions)
target_compile_definitions (wobblor_juce_host INTERFACE ${wobblor_host_definitions})

# The fst headers behind the VST 2 hosting announce their unknowns with #warning.
target_compile_options (wobblor_juce_host PUBLIC -Wno-cpp)
