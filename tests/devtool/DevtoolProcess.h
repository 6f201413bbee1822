#pragma once

#include <string>
#include <vector>

namespace corvane::testing {

struct ProcessResult {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the built corvane-devtool with exactly `environment` ("NAME=value" entries) and waits.
ProcessResult runDevtool(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment);

}  // namespace corvane::testing
