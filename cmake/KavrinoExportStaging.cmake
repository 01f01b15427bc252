# What the export's native build needs beside the program (the folder of the Kavrino executable):
#   ExportTemplate/Source/   the plug-in's own thin sources (Resources/ExportTemplate/Source)
#   KavrinoModule/           CMakeLists.txt defining the target KavrinoModule over this build's
#                            compiled libraries (lib/), their headers, and KavrinoBuiltLibraries.cmake,
#                            which says how each library was built
#   CMake/                   ApplyKavrinoJucePatches.cmake, JUCE/CMakeLists.txt, the identity function
#                            shared with the shells, and the dependency-file filter for Ninja
# Every file is copied only when its content changed, so the export's own build project rebuilds
# nothing after a rebuild of the program that changed nothing.

set(export_template "${PROJECT_SOURCE_DIR}/Resources/ExportTemplate")
# The program's folder, named without a dependency on the program, which depends on the staging.
get_target_property(staged_root Kavrino RUNTIME_OUTPUT_DIRECTORY)
set(staged_module "${staged_root}/KavrinoModule")
set(staging_stamps "${CMAKE_BINARY_DIR}/ExportStaging")
set(staged_stamp_files)

# kavrino_stage_files(<name> <destination folder> <files...>): one copy step with a stamp.
function(kavrino_stage_files name destination)
    set(stamp "${staging_stamps}/${name}.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${destination}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARGN} "${destination}"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${ARGN}
        COMMENT "Staging the export's ${name}"
        VERBATIM)
    set(staged_stamp_files ${staged_stamp_files} "${stamp}" PARENT_SCOPE)
endfunction()

file(GLOB template_sources CONFIGURE_DEPENDS "${export_template}/Source/*")
kavrino_stage_files(template "${staged_root}/ExportTemplate/Source" ${template_sources})
kavrino_stage_files(cmake "${staged_root}/CMake"
    "${export_template}/CMake/ApplyKavrinoJucePatches.cmake"
    "${PROJECT_SOURCE_DIR}/cmake/KavrinoBundleIdentity.cmake"
    "${export_template}/CMake/kavrino_depfile_filter.py")
kavrino_stage_files(juce "${staged_root}/CMake/JUCE" "${export_template}/CMake/JUCE/CMakeLists.txt")
kavrino_stage_files(module "${staged_module}" "${export_template}/KavrinoModule/CMakeLists.txt")
foreach(folder Parameters Engine DSP GUI System)
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/KavrinoModule/${folder}/*.h")
    kavrino_stage_files(headers_${folder} "${staged_module}/${folder}" ${headers})
endforeach()
file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/Shell/*.h")
kavrino_stage_files(headers_Shell "${staged_module}/Shell" ${headers})

# The libraries, each under the name of the imported target that stands for it (Kavrino::<name>).
set(staged_libraries juce kavrino_juce Module KavrinoModule ModuleGUI KavrinoModuleGUI
    Shell KavrinoShell ImpulseResponses KavrinoImpulseResponses)
set(library_files)
set(library_names)
set(library_text "")

# The link items of a library as the export's project names them: our libraries by their
# imported names, JUCE's modules by the system libraries they bring (kavrino_juce_system_libraries,
# made by the export's JUCE folder), imported libraries by their files. Items only for linking
# stay so; JUCE's warning flags, which change only our own compiles, are left out.
function(kavrino_staged_link_items out)
    set(items)
    foreach(item IN LISTS ARGN)
        set(link_only OFF)
        if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(item "${CMAKE_MATCH_1}")
            set(link_only ON)
        endif()
        set(resolved)
        list(FIND staged_libraries "${item}" index)
        if(index GREATER 0)
            math(EXPR index "${index} - 1")
            list(GET staged_libraries ${index} name)
            set(resolved "Kavrino::${name}")
        elseif(item STREQUAL "juce::juce_recommended_warning_flags")
        elseif(item MATCHES "^juce::juce_recommended_")
            set(resolved "${item}")
        elseif(item MATCHES "^(juce::)?juce_")
            string(REGEX REPLACE "^juce::" "" module "${item}")
            set_property(GLOBAL APPEND PROPERTY KAVRINO_STAGED_JUCE_MODULES ${module})
            set(resolved kavrino_juce_system_libraries)
        elseif(TARGET "${item}")
            get_target_property(imported "${item}" IMPORTED)
            if(NOT imported)
                message(FATAL_ERROR "The export cannot stage the library ${item}")
            endif()
            get_target_property(location "${item}" IMPORTED_LOCATION)
            if(location)
                list(APPEND resolved "${location}")
            endif()
            get_target_property(interface "${item}" INTERFACE_LINK_LIBRARIES)
            if(interface)
                kavrino_staged_link_items(nested ${interface})
                list(APPEND resolved ${nested})
            endif()
        elseif(item MATCHES "::")
            message(FATAL_ERROR "The export cannot stage the library ${item}: not a target seen here")
        else()
            set(resolved "${item}")
        endif()
        foreach(entry IN LISTS resolved)
            # Written out as a plain prefix: this text passes through file(GENERATE).
            if(link_only AND NOT entry MATCHES "^LINK_ONLY:")
                set(entry "LINK_ONLY:${entry}")
            endif()
            list(APPEND items "${entry}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES items)
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

list(LENGTH staged_libraries count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
    list(GET staged_libraries ${index} name)
    math(EXPR index "${index} + 1")
    list(GET staged_libraries ${index} target)
    list(APPEND library_names ${name})
    list(APPEND library_files "$<TARGET_FILE:${target}>")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
        set(links)
    endif()
    kavrino_staged_link_items(items ${links})
    string(APPEND library_text
        "set(KAVRINO_BUILT_${name}_FILE \"$<TARGET_FILE_NAME:${target}>\")\n"
        "set(KAVRINO_BUILT_${name}_LINK \"${items}\")\n")
endforeach()
get_property(juce_modules GLOBAL PROPERTY KAVRINO_STAGED_JUCE_MODULES)
list(REMOVE_DUPLICATES juce_modules)
kavrino_stage_files(libraries "${staged_module}/lib" ${library_files})

get_directory_property(link_options DIRECTORY "${PROJECT_SOURCE_DIR}" LINK_OPTIONS)
file(GENERATE OUTPUT "${staged_module}/KavrinoBuiltLibraries.cmake" CONTENT
"# Written by the Kavrino build: how the libraries in lib/ were built.
set(KAVRINO_BUILT_CONFIG \"$<CONFIG>\")
set(KAVRINO_BUILT_LIBRARIES \"${library_names}\")
set(KAVRINO_BUILT_JUCE_MODULES \"${juce_modules}\")
set(KAVRINO_BUILT_JUCE_DEFINITIONS \"$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:kavrino_juce,COMPILE_DEFINITIONS>>\")
set(KAVRINO_BUILT_JUCE_INCLUDE_DIRECTORIES \"$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:kavrino_juce,INCLUDE_DIRECTORIES>>\")
set(KAVRINO_BUILT_LINK_OPTIONS \"${link_options}\")
set(KAVRINO_BUILT_PYTHON \"${Python3_EXECUTABLE}\")
${library_text}")

add_custom_target(KavrinoExportStaging DEPENDS ${staged_stamp_files})
add_dependencies(KavrinoExportStaging kavrino_juce KavrinoModule KavrinoModuleGUI KavrinoShell KavrinoImpulseResponses)
add_dependencies(Kavrino KavrinoExportStaging)

# The Playground's probe runs the host program it finds beside the program, so a copied or
# installed program folder carries it too.
set(host_stamp "${staging_stamps}/playground_host.stamp")
add_custom_command(OUTPUT "${host_stamp}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${staged_root}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:KavrinoPlaygroundHost>" "${staged_root}"
    COMMAND ${CMAKE_COMMAND} -E touch "${host_stamp}"
    DEPENDS KavrinoPlaygroundHost
    COMMENT "Staging the Playground's host program beside the program"
    VERBATIM)
add_custom_target(KavrinoPlaygroundHostBesideProgram DEPENDS "${host_stamp}")
add_dependencies(Kavrino KavrinoPlaygroundHostBesideProgram)
