#pragma once

#include "diagnostics/DiagnosticLogger.h"

namespace corvane {

// Records through `logger` (nothing when null) and swallows whatever it raises: the log is the
// one place a coordinator reports to, and losing an event must never stop a host interaction.
void recordIgnoringFailure(DiagnosticLogger* logger, const DiagnosticEvent& event) noexcept;

}  // namespace corvane
