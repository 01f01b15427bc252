# Settings shared by every target of our own.

# Unity builds: each library and test runner compiles its sources in a few large batches,
# so JUCE's headers and the inline code they bring are compiled once per batch, not once
# per file. Off gives one object per source (quicker rebuilds of one edited file).
option(KAVRINO_UNITY_BUILD "Compile our own sources in batches" ON)
set(KAVRINO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
# Test runners compile without optimisation, where the batch's shared headers and inline code are
# most of the work: larger batches (about a third less compile time than 16 a batch).
set(KAVRINO_TEST_UNITY_BATCH_SIZE 48 CACHE STRING "Sources per unity batch of a test runner")

function(kavrino_configure_target target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Test runners and fuzz replays: their own code is compiled without optimisation, which takes about
# two thirds of the time of -O1 and half of -O3; the code they test keeps the optimisation of its
# library. Set on the sources, whose options come after the -O3 that JUCE's recommended flags add to
# every target. Call it after kavrino_unity_build, so that the batches get it too.
function(kavrino_quick_compile target)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            continue()
        endif()
        # A source several targets share (the fuzz replay driver) gets it once.
        get_property(options SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
        if(NOT "-O0" IN_LIST options)
            set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -O0)
        endif()
    endforeach()
endfunction()

# kavrino_write_batches(<files variable> <folder> <header> <per batch> <piece>...): the pieces of
# text, <per batch> of them to a file, written to <folder>/batch_<n>.cpp after <header>; a file that
# would not change is left alone, so its batch is not compiled again. Sets the variable to the files.
function(kavrino_write_batches files_var folder header per_batch)
    set(files)
    set(text "${header}")
    set(in_batch 0)
    set(index 0)
    foreach(piece IN LISTS ARGN)
        string(APPEND text "${piece}")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL per_batch)
            list(APPEND files "${folder}/batch_${index}.cpp")
            file(CONFIGURE OUTPUT "${folder}/batch_${index}.cpp" CONTENT "${text}")
            set(text "${header}")
            set(in_batch 0)
            math(EXPR index "${index} + 1")
        endif()
    endforeach()
    if(in_batch GREATER 0)
        list(APPEND files "${folder}/batch_${index}.cpp")
        file(CONFIGURE OUTPUT "${folder}/batch_${index}.cpp" CONTENT "${text}")
    endif()
    set(${files_var} ${files} PARENT_SCOPE)
endfunction()

# Replaces a target's C++ sources by batch files that include them. The batches name each
# source relative to the repository, so their text is the same in every clone and the
# compiler cache hits across clones too (CMake's own unity files hold absolute paths).
# Sources outside the repository, or marked KAVRINO_NO_UNITY, stay on their own. A source
# that several targets of one folder share is batched in each of them. BATCH_SIZE: at most that
# many sources a batch (KAVRINO_UNITY_BATCH_SIZE by default), spread evenly over the batches.
function(kavrino_unity_build target)
    cmake_parse_arguments(U "" "BATCH_SIZE" "" ${ARGN})
    if(NOT KAVRINO_UNITY_BUILD)
        return()
    endif()
    if(NOT U_BATCH_SIZE)
        set(U_BATCH_SIZE ${KAVRINO_UNITY_BATCH_SIZE})
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)

    set(batched)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
        get_source_file_property(skip "${path}" KAVRINO_NO_UNITY)
        if(relative MATCHES "^\\.\\./" OR skip)
            continue()
        endif()
        list(APPEND batched "${relative}")
    endforeach()
    if(NOT batched)
        return()
    endif()
    list(SORT batched)
    list(LENGTH batched count)
    math(EXPR batches "(${count} + ${U_BATCH_SIZE} - 1) / ${U_BATCH_SIZE}")
    math(EXPR per_batch "(${count} + ${batches} - 1) / ${batches}")

    set(includes)
    foreach(relative IN LISTS batched)
        list(APPEND includes "#include \"${relative}\"\n")
        set_source_files_properties("${PROJECT_SOURCE_DIR}/${relative}" TARGET_DIRECTORY ${target}
            PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    kavrino_write_batches(batch_files "${binary_dir}/${target}_unity" "" ${per_batch} ${includes})
    target_sources(${target} PRIVATE ${batch_files})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    # GCC warns of every class of an included source that uses a type of its anonymous
    # namespace, which in a batch is every test fixture: a warning of batching, not of the code.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Precompiled JUCE headers for a target; the list names module headers.
function(kavrino_precompile_juce target)
    set(headers)
    foreach(module IN LISTS ARGN)
        list(APPEND headers "<${module}/${module}.h>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# One set of precompiled JUCE headers for every executable of our own (test runners, fuzz
# replays, benchmarks), compiled once in a small host program: most of the time of a test batch
# or a benchmark source went into JUCE's headers. The optimisation level may differ between the
# host and its users; the position-independence (executables: -fPIE) may not.
# kavrino_reuse_juce_pch(<target> [OPTIMISED]): the JUCE headers precompiled once for every test
# runner and fuzz replay (at -O0, like their sources), or with OPTIMISED once for every benchmark
# (at the build type's optimisation): GCC takes a precompiled header only at a matching level.
function(kavrino_reuse_juce_pch target)
    cmake_parse_arguments(P "OPTIMISED" "" "" ${ARGN})
    set(host kavrino_pch_host)
    if(P_OPTIMISED)
        set(host kavrino_optimised_pch_host)
    endif()
    if(NOT TARGET ${host})
        add_executable(${host} ${PROJECT_SOURCE_DIR}/cmake/PchHost.cpp)
        target_link_libraries(${host} PRIVATE kavrino_juce)
        kavrino_configure_target(${host})
        set(modules juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
        if(NOT KAVRINO_CORE_ONLY)
            list(APPEND modules juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices
                juce_audio_processors juce_audio_utils)
        endif()
        kavrino_precompile_juce(${host} ${modules})
        if(NOT P_OPTIMISED)
            get_target_property(host_binary_dir ${host} BINARY_DIR)
            set_property(SOURCE "${host_binary_dir}/CMakeFiles/${host}.dir/cmake_pch.hxx.cxx"
                TARGET_DIRECTORY ${host} APPEND PROPERTY COMPILE_OPTIONS -O0)
            kavrino_quick_compile(${host})
        endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
