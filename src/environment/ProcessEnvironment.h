#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Environment variables by name.
using EnvironmentVariables = std::map<std::string, std::string, std::less<>>;

// What the runtime takes from the process it starts in, read once at entry: every later step
// reads this value, never the live environment, so all of them agree on one set of answers.
struct ProcessEnvironment {
    EnvironmentVariables variables;
    // Absolute path of the working folder at entry; "." when it could not be resolved (it may
    // have been removed while the process started).
    std::string currentFolder = ".";

    // Reads the variables and the working folder of this process. Never throws.
    static ProcessEnvironment capture();

    // The variable's value, present even when empty.
    std::optional<std::string_view> value(std::string_view name) const;
    // True when the variable is present and exactly `expected`.
    bool equals(std::string_view name, std::string_view expected) const;
};

}  // namespace corvane
