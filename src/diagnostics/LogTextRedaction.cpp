/*
 * Redacts by two plain substring passes, the second working on the output of the first. Matching
 * is case-sensitive and knows nothing of path separators.
 */
#include "diagnostics/LogTextRedaction.h"

#include <utility>

namespace corvane {
namespace {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern is found at every position without moving start forward, so the loop below
    // would never end.
    if (from.empty()) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos;
         found = text.find(from, start)) {
        result.append(text.substr(start, found - start));
        result.append(to);
        // Resuming after the match keeps the inserted text from being searched again within this
        // pass: "xabyab" with "ab" to "~" gives "x~y~".
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string valueOf(const DiagnosticEnvironment& environment, std::string_view name) {
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

}  // namespace

LogTextRedaction::LogTextRedaction(std::string home, std::string userProfile)
    : home_(std::move(home)), userProfile_(std::move(userProfile)) {}

LogTextRedaction LogTextRedaction::fromEnvironment(const DiagnosticEnvironment& environment) {
    return {valueOf(environment, "HOME"), valueOf(environment, "USERPROFILE")};
}

std::string LogTextRedaction::apply(std::string_view text) const {
    return replaceAll(replaceAll(text, home_, "~"), userProfile_, "%USERPROFILE%");
}

}  // namespace corvane
