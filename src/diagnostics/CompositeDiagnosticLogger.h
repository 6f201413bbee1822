#pragma once

#include <memory>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticLogger.h"
#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Fans each event out to its sinks in order. A sink that throws never disturbs the caller: the
// failure becomes one "diagnostics.sink_failed" warning in the failure history, which bypasses
// the policy and the log file.
class CompositeDiagnosticLogger final : public DiagnosticLogger {
  public:
    static constexpr const char* kSinkFailedEvent = "diagnostics.sink_failed";

    CompositeDiagnosticLogger(std::shared_ptr<InMemoryDiagnosticLogger> history,
                              std::vector<std::shared_ptr<DiagnosticLogger>> sinks,
                              std::shared_ptr<InMemoryDiagnosticLogger> failureHistory,
                              toolkit::Executor& executor, Clock clock = systemClock());

    void record(const DiagnosticEvent& event) noexcept override;
    std::vector<DiagnosticEvent> recentEvents(std::size_t limit) const;
    // Flushes every file sink, one after the other in list order; never fails.
    toolkit::Future<void> flush();

  private:
    void recordSinkFailure(std::string reason) noexcept;

    std::shared_ptr<InMemoryDiagnosticLogger> history_;
    const std::vector<std::shared_ptr<DiagnosticLogger>> sinks_;
    std::shared_ptr<InMemoryDiagnosticLogger> failureHistory_;
    toolkit::Executor* executor_;
    Clock clock_;
};

}  // namespace corvane
