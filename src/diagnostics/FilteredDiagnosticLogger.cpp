/*
 * Gates recording only: an event the policy turns down is dropped with no trace, while
 * recentEvents reads straight from the composite and does not apply the policy a second time.
 */
#include "diagnostics/FilteredDiagnosticLogger.h"

#include <utility>

namespace corvane {

FilteredDiagnosticLogger::FilteredDiagnosticLogger(DiagnosticLogPolicy policy,
                                                   std::shared_ptr<CompositeDiagnosticLogger> inner)
    : policy_(policy), inner_(std::move(inner)) {}

void FilteredDiagnosticLogger::record(const DiagnosticEvent& event) noexcept {
    if (policy_.shouldRecord(event)) {
        inner_->record(event);
    }
}

std::vector<DiagnosticEvent> FilteredDiagnosticLogger::recentEvents(std::size_t limit) const {
    return inner_->recentEvents(limit);
}

}  // namespace corvane
