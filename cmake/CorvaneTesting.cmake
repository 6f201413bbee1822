# corvane_add_gtest(name SOURCES...): one GoogleTest program, each test registered with CTest.
function(corvane_add_gtest name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    corvane_warnings(${name})
    # The code under test comes from its libraries, built as they ship; the tests' own bodies
    # (GoogleTest's macros, JSON literals) take a third less compile time unoptimised, and what
    # they instantiate from the libraries' headers runs unoptimised in the tests only.
    target_compile_options(${name} PRIVATE -O0)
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
