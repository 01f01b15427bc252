# Included by an exported plug-in's build project. KAVRINO_JUCE_INPUT_DIR names the JUCE folder
# the program found (Debian's, with its "modules"); Debian's JUCE has no top-level CMakeLists.txt
# to add as a subdirectory, so the project adds ours, which finds the installed package and makes
# its module targets stand for the JUCE library this program was built with.
if(NOT DEFINED KAVRINO_JUCE_INPUT_DIR OR NOT IS_DIRECTORY "${KAVRINO_JUCE_INPUT_DIR}/modules")
    message(FATAL_ERROR "No JUCE modules folder in \"${KAVRINO_JUCE_INPUT_DIR}\"")
endif()
# The folder beside the program that holds this CMake folder, the KavrinoModule folder and the template.
get_filename_component(KAVRINO_EXPORT_ROOT "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(KAVRINO_JUCE_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/JUCE")
