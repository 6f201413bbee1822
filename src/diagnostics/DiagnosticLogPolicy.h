#pragma once

#include "diagnostics/DiagnosticEvent.h"
#include "diagnostics/LogProfile.h"

namespace corvane {

// Which events the active profile records. Sensitive events are dropped in every profile.
class DiagnosticLogPolicy {
  public:
    explicit DiagnosticLogPolicy(LogProfile profile) : profile_(profile) {}

    LogProfile profile() const { return profile_; }
    bool shouldRecord(const DiagnosticEvent& event) const;

  private:
    LogProfile profile_;
};

}  // namespace corvane
