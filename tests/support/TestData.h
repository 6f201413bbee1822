#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/ScratchFolder.h"

#ifndef CORVANE_TEST_DATA_DIR
#error "CORVANE_TEST_DATA_DIR must name tests/data (link corvane_test_support)"
#endif

// The fixture files the tests share, under tests/data: one copy of each, read as they are.
namespace corvane::testing {

inline std::filesystem::path testDataPath(std::string_view relative) {
    return std::filesystem::path(CORVANE_TEST_DATA_DIR) / relative;
}

// The whole file; a missing fixture reads as empty, which the test's comparison then shows.
inline std::string readTestData(std::string_view relative) {
    return readText(testDataPath(relative));
}

}  // namespace corvane::testing
