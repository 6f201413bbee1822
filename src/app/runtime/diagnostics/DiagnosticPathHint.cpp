#include "app/runtime/diagnostics/DiagnosticPathHint.h"

#include <vector>

#include "toolkit/text/Utf8.h"

namespace corvane {

namespace {

std::string shortened(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) {
                parts.push_back(path.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    if (parts.empty()) {
        return std::string(path);
    }
    if (parts.size() == 1) {
        return std::string(parts.front());
    }
    return ".../" + std::string(parts[parts.size() - 2]) + "/" + std::string(parts.back());
}

}  // namespace

std::string diagnosticPathHint(std::string_view path) {
    // A file name here is bytes, not always UTF-8, and an event whose text is not UTF-8 cannot
    // be logged at all.
    return toolkit::withReplacementCharacters(shortened(path));
}

}  // namespace corvane
