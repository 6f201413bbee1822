#pragma once

#include <vector>

#include "diagnostics/DiagnosticEvent.h"

namespace corvane {

// How often each reason appears in the given events, keys in order of first appearance. An
// event's reason is the first of its "reason", "reasonCode", "fallbackReasonCode" and "code"
// properties that is present (null is absent); a value that is not text counts by its text
// form, and an empty text means the event has no reason.
DiagnosticValue runtimeReasonCounts(const std::vector<DiagnosticEvent>& events);

}  // namespace corvane
