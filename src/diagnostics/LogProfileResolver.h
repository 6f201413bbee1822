#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/LogProfile.h"

namespace corvane {

// The process environment as a value, so that nothing below reads the real one.
using DiagnosticEnvironment = std::map<std::string, std::string, std::less<>>;

enum class LogProfileSource { commandLine, environment, buildModeDefault, fallback };

std::string_view logProfileSourceName(LogProfileSource source);

struct LogProfileResolution {
    LogProfile profile;
    LogProfileSource source;
    std::optional<std::string>
        warningReason;  // "invalid_log_profile" when a value was not a profile

    bool operator==(const LogProfileResolution&) const = default;
};

// Chooses the profile once at start-up: the first "--corvane-log-profile=" argument, else
// CORVANE_LOG_PROFILE, else release.
class LogProfileResolver {
  public:
    static constexpr std::string_view kArgumentPrefix = "--corvane-log-profile=";
    static constexpr std::string_view kEnvironmentVariable = "CORVANE_LOG_PROFILE";
    static constexpr std::string_view kInvalidProfileReason = "invalid_log_profile";

    static LogProfileResolution resolve(const std::vector<std::string>& arguments,
                                        const DiagnosticEnvironment& environment);
    // Trimmed and lower-cased: release; support, debug; development, dev, verbose.
    static std::optional<LogProfile> parse(std::string_view text);
};

}  // namespace corvane
