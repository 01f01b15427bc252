# Shared by the shells of this build and by the export's native build, which stages this file
# beside the program: both must give a plug-in the same identity.
#
# A shell is one module copied unchanged into every exported bundle, so the name and vendor its
# factory reports are read from the bundle's metadata when the host first asks, not compiled in.
# JUCE's VST3 wrapper uses these macros only as values (factory and class information), so they
# may be calls; a forced include of the identity header declares them for the wrapper. The maker
# and plug-in codes end its VST3 class ids, so an exported plug-in's ids follow its names.
function(kavrino_use_bundle_identity target identity_header)
    foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(definitions ${target} ${property})
        list(FILTER definitions EXCLUDE REGEX "^JucePlugin_(Name|Manufacturer|VersionString|ManufacturerCode|PluginCode)=")
        set_target_properties(${target} PROPERTIES ${property} "${definitions}")
    endforeach()
    target_compile_definitions(${target} PUBLIC
        "JucePlugin_Name=getCachedPluginName()"
        "JucePlugin_Manufacturer=getCachedCompanyName()"
        "JucePlugin_VersionString=\"2.5.5.2\""
        "JucePlugin_ManufacturerCode=getCachedClassIdWord(0)"
        "JucePlugin_PluginCode=getCachedClassIdWord(1)")
    target_compile_options(${target}_VST3 PRIVATE "SHELL:-include ${identity_header}")
endfunction()
