#include "app/runtime/diagnostics/LibraryPathRedaction.h"

#include <array>

namespace corvane {

namespace {

// In the order a regular expression alternation would try them.
constexpr std::array<std::string_view, 3> kLibraryNames = {"libcorvane_ink.dylib",
                                                           "corvane_ink.dll", "libcorvane_ink.so"};

bool endsPath(char c) {
    return c == '\n' || c == '\'' || c == '(' || c == ')' || c == ',';
}

// The library name that starts at `at`, or empty.
std::string_view libraryNameAt(std::string_view text, std::size_t at) {
    for (const std::string_view name : kLibraryNames) {
        if (text.substr(at).starts_with(name)) {
            return name;
        }
    }
    return {};
}

}  // namespace

// Matches as "(/[^\n'(),]+/)(libcorvane_ink\.dylib|corvane_ink\.dll|libcorvane_ink\.so)" would,
// leftmost and greedy, but without a backtracking engine whose recursion grows with the text.
std::string redactLibraryPaths(std::string_view message) {
    std::string result;
    std::size_t copied = 0;
    std::size_t start = 0;
    while ((start = message.find('/', start)) != std::string_view::npos) {
        // The path may run to the first character that ends it.
        std::size_t runEnd = start + 1;
        while (runEnd < message.size() && !endsPath(message[runEnd])) {
            ++runEnd;
        }
        // Greedy: the last library name in the run wins; its "/" must leave at least one
        // character after the opening "/".
        std::size_t nameAt = std::string_view::npos;
        std::string_view name;
        for (std::size_t at = runEnd; at > start + 2; --at) {
            if (message[at - 1] == '/' && !(name = libraryNameAt(message, at)).empty()) {
                nameAt = at;
                break;
            }
        }
        if (nameAt == std::string_view::npos) {
            // Every later "/" of this run sees a subset of the same candidates.
            start = runEnd;
            continue;
        }
        result.append(message.substr(copied, start - copied));
        result.append(".../");
        result.append(name);
        copied = nameAt + name.size();
        start = copied;
    }
    result.append(message.substr(copied));
    return result;
}

}  // namespace corvane
