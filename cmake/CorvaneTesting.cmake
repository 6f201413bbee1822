# The headers nearly every test file reads, parsed once per test program instead of once per
# file: GoogleTest and GoogleMock, the JSON library most of the model's headers bring in, and the
# standard library around them. A test program whose files draw or show widgets adds Qt's.
set(CORVANE_TEST_PRECOMPILED_HEADERS
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <string>
    <string_view> <utility> <variant> <vector>)

# corvane_add_gtest(name SOURCES...): one GoogleTest program, each test registered with CTest.
function(corvane_add_gtest name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    corvane_warnings(${name})
    # Precompiling pays from a few files on; for one or two it costs more than it saves.
    list(LENGTH ARGN files)
    if(files GREATER 2)
        corvane_precompile_headers(${name} ${CORVANE_TEST_PRECOMPILED_HEADERS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# corvane_add_benchmark(name SOURCES...): one Google Benchmark program (never run by CTest), part
# of the target `benchmarks`; it may use the tests' header-only helpers.
function(corvane_add_benchmark name)
    add_executable(${name} ${ARGN})
    add_dependencies(benchmarks ${name})
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    corvane_warnings(${name})
endfunction()

# corvane_precompile_headers(target HEADERS...): HEADERS precompiled for target's files. ccache
# caches a file compiled with them only when told that the macros they define and __DATE__ and
# __TIME__ do not change its result, and, with GCC, when it sees them (-fpch-preprocess).
function(corvane_precompile_headers target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
    if(CCACHE_PROGRAM)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
            "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
    endif()
endfunction()
