# The fuzz build (scripts/fuzz): every target gets the coverage hooks libFuzzer steers by and the
# address and undefined-behaviour checks, so a fault deep in a library shows at the harness.
if(CORVANE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz harnesses need clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    # Without the check of calls through a function pointer of another type: clang 14 cannot
    # assemble its prologue data beside the coverage hooks in some files ("Cannot represent a
    # difference across sections"), and C++ calls are typed anyway.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# corvane_add_fuzzer(name SOURCES... LIBRARIES...): one libFuzzer harness in <build>/fuzz.
function(corvane_add_fuzzer name)
    cmake_parse_arguments(FUZZER "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${FUZZER_SOURCES})
    target_link_libraries(${name} PRIVATE ${FUZZER_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    corvane_warnings(${name})
    add_dependencies(corvane_fuzzers ${name})
endfunction()
