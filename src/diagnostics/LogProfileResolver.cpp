/*
 * Walks the sources in order of precedence and stops at the first one that supplies a value, even
 * a bad one. A bad value therefore yields release with a warning and does not fall through to the
 * next source. The result names the source, so a default release can be told from a fallback one.
 */
#include "diagnostics/LogProfileResolver.h"

#include "toolkit/text/AsciiText.h"

namespace corvane {
namespace {

// On failure the given source is replaced by fallback, so the result does not say whether the
// argument or the variable was wrong.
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
    // The trimmed word is a view into text, which outlives this local lambda; " Debug " matches
    // "debug" and gives support.
    const auto is = [word = toolkit::trimAsciiSpace(text)](std::string_view name) {
        return toolkit::equalsIgnoringAsciiCase(word, name);
    };
    if (is("release")) {
        return LogProfile::release;
    }
    if (is("support") || is("debug")) {
        return LogProfile::support;
    }
    if (is("development") || is("dev") || is("verbose")) {
        return LogProfile::development;
    }
    return std::nullopt;
}

LogProfileResolution LogProfileResolver::resolve(const std::vector<std::string>& arguments,
                                                 const DiagnosticEnvironment& environment) {
    for (const std::string& argument : arguments) {
        if (std::string_view(argument).starts_with(kArgumentPrefix)) {
            // Only the first matching argument counts, recognised or not.
            return resolveExplicitly(std::string_view(argument).substr(kArgumentPrefix.size()),
                                     LogProfileSource::commandLine);
        }
    }
    const auto variable = environment.find(kEnvironmentVariable);
    // A blank variable counts as unset and gives no warning, unlike a blank argument value, which
    // ends as an invalid profile.
    if (variable != environment.end() && !toolkit::trimAsciiSpace(variable->second).empty()) {
        return resolveExplicitly(variable->second, LogProfileSource::environment);
    }
    return {LogProfile::release, LogProfileSource::buildModeDefault, std::nullopt};
}

}  // namespace corvane
