#pragma once

#include <memory>
#include <vector>

#include "diagnostics/CompositeDiagnosticLogger.h"
#include "diagnostics/DiagnosticLogPolicy.h"

namespace corvane {

// The one logger every part records through: the active profile's policy decides, and what
// passes goes to the composite. Never throws.
class FilteredDiagnosticLogger final : public DiagnosticLogger {
  public:
    FilteredDiagnosticLogger(DiagnosticLogPolicy policy,
                             std::shared_ptr<CompositeDiagnosticLogger> inner);

    void record(const DiagnosticEvent& event) noexcept override;
    std::vector<DiagnosticEvent> recentEvents(std::size_t limit) const;

    const DiagnosticLogPolicy& policy() const { return policy_; }

  private:
    DiagnosticLogPolicy policy_;
    std::shared_ptr<CompositeDiagnosticLogger> inner_;
};

}  // namespace corvane
