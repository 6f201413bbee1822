#include "environment/ProcessEnvironment.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace corvane {

namespace {

std::string workingFolderOrDot() {
    std::vector<char> buffer(4096);
    // Paths may exceed any fixed size; the buffer grows until the path fits (or a real error).
    while (buffer.size() <= (std::size_t{1} << 20)) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            return std::string(buffer.data());
        }
        if (errno != ERANGE) {
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return ".";
}

}  // namespace

ProcessEnvironment ProcessEnvironment::capture() {
    ProcessEnvironment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        // A name listed twice keeps its first value, the one getenv would give.
        environment.variables.emplace(std::string(text.substr(0, equals)),
                                      std::string(text.substr(equals + 1)));
    }
    environment.currentFolder = workingFolderOrDot();
    return environment;
}

std::optional<std::string_view> ProcessEnvironment::value(std::string_view name) const {
    const auto found = variables.find(name);
    if (found == variables.end()) {
        return std::nullopt;
    }
    return std::string_view(found->second);
}

bool ProcessEnvironment::equals(std::string_view name, std::string_view expected) const {
    const auto found = value(name);
    return found && *found == expected;
}

}  // namespace corvane
