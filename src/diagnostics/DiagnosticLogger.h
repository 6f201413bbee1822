#pragma once

#include "diagnostics/DiagnosticEvent.h"

namespace corvane {

// The one contract of every logger: synchronous, on the caller's thread, without file access.
// A logger may throw; only the composite catches what its sinks throw, and the filtered logger,
// which everyone records through, never throws.
class DiagnosticLogger {
  public:
    virtual ~DiagnosticLogger() = default;
    virtual void record(const DiagnosticEvent& event) = 0;
};

}  // namespace corvane
