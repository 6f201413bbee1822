#include "app/controllers/GuardedDiagnostics.h"

namespace corvane {

void recordIgnoringFailure(DiagnosticLogger* logger, const DiagnosticEvent& event) noexcept {
    if (logger == nullptr) {
        return;
    }
    try {
        logger->record(event);
    } catch (...) {
        // Nowhere else to report it.
    }
}

}  // namespace corvane
