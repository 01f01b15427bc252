# Build speed: a compiler cache and a fast linker, each used when the machine has it.

# ccache, keyed on paths relative to the repository so that a fresh clone in another folder
# hits what an earlier build on this machine left. Depend mode takes the headers from the
# compiler's own dependency file instead of running the preprocessor a second time. The inode
# cache keeps a file's hash while the file stays unchanged: without it every compile hashed the
# precompiled JUCE headers (over 300 MB) again, about a second for each.
option(KAVRINO_USE_CCACHE "Compile through ccache when it is installed" ON)
if(KAVRINO_USE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(KAVRINO_CCACHE ccache)
    if(KAVRINO_CCACHE)
        set(launcher ${CMAKE_COMMAND} -E env
            "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
            CCACHE_NOHASHDIR=true
            CCACHE_DEPEND=true
            CCACHE_INODECACHE=true
            "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
            ${KAVRINO_CCACHE})
        set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
        message(STATUS "Compiler cache: ${KAVRINO_CCACHE}")
    endif()
endif()

# mold, else lld, else the system linker: linking a test runner against the JUCE library
# takes GNU ld several seconds, mold a fraction of one.
set(KAVRINO_LINKER "auto" CACHE STRING "mold, lld, bfd or auto (the fastest one present)")
include(CheckLinkerFlag)
if(KAVRINO_LINKER STREQUAL "auto")
    set(candidates mold lld)
elseif(NOT KAVRINO_LINKER STREQUAL "bfd")
    set(candidates ${KAVRINO_LINKER})
endif()
foreach(linker IN LISTS candidates)
    check_linker_flag(CXX "-fuse-ld=${linker}" KAVRINO_HAS_LINKER_${linker})
    if(KAVRINO_HAS_LINKER_${linker})
        add_link_options("-fuse-ld=${linker}")
        message(STATUS "Linker: ${linker}")
        break()
    endif()
endforeach()
