#pragma once

#include <string>
#include <string_view>

#include "diagnostics/LogProfileResolver.h"

namespace corvane {

// Keeps the user's home folder out of the log: every occurrence of HOME becomes "~", then every
// occurrence of USERPROFILE becomes "%USERPROFILE%". Unset or empty variables replace nothing.
class LogTextRedaction {
  public:
    LogTextRedaction() = default;
    LogTextRedaction(std::string home, std::string userProfile);
    static LogTextRedaction fromEnvironment(const DiagnosticEnvironment& environment);

    std::string apply(std::string_view text) const;
    bool isActive() const { return !home_.empty() || !userProfile_.empty(); }

  private:
    std::string home_;
    std::string userProfile_;
};

}  // namespace corvane
