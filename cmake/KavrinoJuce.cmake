# JUCE's modules, compiled once into kavrino_juce (or kavrino_juce_core for the
# core-only sanitizer builds). Every other target links this library instead of
# the module targets, so no module source is compiled twice.

pkg_check_modules(KAVRINO_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
pkg_check_modules(KAVRINO_CURL REQUIRED IMPORTED_TARGET libcurl)

set(KAVRINO_JUCE_OPTIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

function(kavrino_add_juce_library target)
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE ${ARGN}
        PUBLIC juce::juce_recommended_config_flags PkgConfig::KAVRINO_CODECS)
    target_compile_definitions(${target} PUBLIC ${KAVRINO_JUCE_OPTIONS})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # Code that links the library sees the module headers and the
    # JUCE_MODULE_AVAILABLE_* flags, as if it had linked the modules.
    set_target_properties(${target} PROPERTIES
        INTERFACE_COMPILE_DEFINITIONS "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>"
        INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
endfunction()

if(KAVRINO_CORE_ONLY)
    # The non-GUI modules: enough for the data model and the engine.
    kavrino_add_juce_library(kavrino_juce
        juce::juce_core juce::juce_events juce::juce_data_structures
        juce::juce_audio_basics juce::juce_audio_formats juce::juce_dsp
        juce::juce_cryptography)
else()
    kavrino_add_juce_library(kavrino_juce
        juce::juce_core juce::juce_events juce::juce_data_structures
        juce::juce_audio_basics juce::juce_audio_formats juce::juce_dsp
        juce::juce_cryptography juce::juce_graphics juce::juce_gui_basics
        juce::juce_gui_extra juce::juce_audio_devices juce::juce_audio_processors
        juce::juce_audio_utils juce::juce_opengl)
endif()
target_link_libraries(kavrino_juce PUBLIC PkgConfig::KAVRINO_CURL)
