# Memory and behaviour checks for everything built here.
#   -DVELTRANE_SANITIZE=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer; any
#                                           finding ends the program with a failure
#   -DVELTRANE_FUZZ=ON                      also the coverage-guided fuzz targets (clang only)
set(VELTRANE_SANITIZE "" CACHE STRING "Sanitizers to build with, for example address,undefined")
option(VELTRANE_FUZZ "Build the libFuzzer fuzz targets (needs clang)" OFF)

if(VELTRANE_SANITIZE)
    add_compile_options(-fsanitize=${VELTRANE_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELTRANE_SANITIZE})
    # clang 14 cannot emit the indirect-call type check for coroutines ("Cannot represent a
    # difference across sections"); every other check of -fsanitize=undefined stays.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VELTRANE_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize=function)
    endif()
endif()

if(VELTRANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELTRANE_FUZZ needs clang: configure with CXX=clang++ CC=clang")
    endif()
    # Every library is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# veltrane_add_fuzz_target(NAME SOURCES files... LIBRARIES libs... SEEDS folders...)
# builds one libFuzzer target and a CTest test, labelled "fuzz", that runs it once over its
# checked-in corpus (corpus/NAME beside its source, where every finding is kept) and its seed folders.
function(veltrane_add_fuzz_target name)
    if(NOT VELTRANE_FUZZ)
        return()
    endif()
    cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBRARIES;SEEDS" ${ARGN})
    add_executable(${name} ${FUZZ_SOURCES})
    target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    set(folders ${corpus})
    foreach(seed IN LISTS FUZZ_SEEDS)
        if(EXISTS ${seed})
            list(APPEND folders ${seed})
        endif()
    endforeach()
    add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${folders})
    set_tests_properties(${name}_corpus PROPERTIES LABELS fuzz)
    set_property(GLOBAL APPEND PROPERTY VELTRANE_SANITIZED_TARGETS ${name})
endfunction()

# sanitized_checks: what scripts/sanitize runs, and nothing else of the tree (the window's
# tests, the benchmarks), so the sanitizer build stays short. Called once all are declared.
function(veltrane_add_sanitized_checks)
    get_property(targets GLOBAL PROPERTY VELTRANE_SANITIZED_TARGETS)
    add_custom_target(sanitized_checks)
    add_dependencies(sanitized_checks ${targets})
endfunction()
