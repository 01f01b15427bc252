# Settings shared by every target of our own.

function(kavrino_configure_target target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Precompiled JUCE headers for a target; the list names module headers.
function(kavrino_precompile_juce target)
    set(headers)
    foreach(module IN LISTS ARGN)
        list(APPEND headers "<${module}/${module}.h>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
