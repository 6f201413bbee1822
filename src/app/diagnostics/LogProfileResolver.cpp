/*
 * Chooses the log profile from the command line, then the environment, then the release default.
 * The first source that is present settles the matter: if its word is not recognised, the result
 * is release with the source `fallback` and a reason, and the later sources are not asked. Words
 * are compared without surrounding white space and without regard to ASCII case.
 */
#include "app/diagnostics/LogProfileResolver.h"

#include <algorithm>

namespace corvane {
namespace {

// Does not depend on the C locale and takes negative char values, for which std::isspace is
// undefined.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the caller's text, which must outlive it; text of white space alone gives
// an empty view.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

LogProfileResolution resolveExplicitly(std::string_view value, LogProfileSource source) {
    if (const auto profile = LogProfileResolver::parse(value)) {
        return {*profile, source, std::nullopt};
    }
    return {LogProfile::release, LogProfileSource::fallback,
            std::string(LogProfileResolver::kInvalidProfileReason)};
}

}  // namespace

std::string_view logProfileSourceName(LogProfileSource source) {
    switch (source) {
        case LogProfileSource::commandLine:
            return "commandLine";
        case LogProfileSource::environment:
            return "environment";
        case LogProfileSource::buildModeDefault:
            return "buildModeDefault";
        case LogProfileSource::fallback:
            return "fallback";
    }
    return "fallback";
}

std::optional<LogProfile> LogProfileResolver::parse(std::string_view text) {
    // " Debug " becomes "debug" here and so selects support; an empty word matches nothing below.
    const std::string word = asciiLower(trim(text));
    if (word == "release") {
        return LogProfile::release;
    }
    if (word == "support" || word == "debug") {
        return LogProfile::support;
    }
    if (word == "development" || word == "dev" || word == "verbose") {
        return LogProfile::development;
    }
    return std::nullopt;
}

LogProfileResolution LogProfileResolver::resolve(const std::vector<std::string>& arguments,
                                                 const DiagnosticEnvironment& environment) {
    for (const std::string& argument : arguments) {
        // The prefix must match exactly, case included. With nothing after it the argument still
        // counts and gives the fallback, rather than leaving the choice to the environment.
        if (std::string_view(argument).starts_with(kArgumentPrefix)) {
            // Only the first matching argument counts, recognised or not.
            return resolveExplicitly(std::string_view(argument).substr(kArgumentPrefix.size()),
                                     LogProfileSource::commandLine);
        }
    }
    const auto variable = environment.find(kEnvironmentVariable);
    // A variable that is set but blank is treated as not set, so the result is the default with no
    // reason attached.
    if (variable != environment.end() && !trim(variable->second).empty()) {
        return resolveExplicitly(variable->second, LogProfileSource::environment);
    }
    return {LogProfile::release, LogProfileSource::buildModeDefault, std::nullopt};
}

}  // namespace corvane
