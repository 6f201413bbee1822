#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/runtime/diagnostics/InkRuntimeDiagnosticsSnapshot.h"
#include "app/runtime/diagnostics/RuntimeDiagnosticsJsonExporter.h"
#include "diagnostics/FilteredDiagnosticLogger.h"
#include "environment/ProcessEnvironment.h"
#include "time/Clock.h"
#include "toolkit/async/Task.h"

namespace corvane {

// Writes the launch snapshot once, at the end of start-up, and says how that went in the log.
class LaunchRuntimeDiagnostics {
  public:
    static constexpr std::string_view kBeginMarker = "CORVANE_RUNTIME_DIAGNOSTICS_BEGIN";
    static constexpr std::string_view kEndMarker = "CORVANE_RUNTIME_DIAGNOSTICS_END";

    LaunchRuntimeDiagnostics(std::shared_ptr<FilteredDiagnosticLogger> logger,
                             RuntimeDiagnosticsJsonExporter exporter,
                             std::function<void(std::string_view)> standardOutput, Clock clock);

    // CORVANE_RUNTIME_FAULT_INJECTION is exactly "1", or some variable's name begins with
    // "CORVANE_FAULT_".
    static bool faultInjectionEnabled(const ProcessEnvironment& environment);

    // Collects the snapshot, writes it to the log diagnostics' snapshot path, prints it between
    // marker lines when asked to, and records "runtime_diagnostics.export". A snapshot refused
    // for a sensitive key is neither written nor printed; one whose write failed is still
    // printed. Never fails and never stops start-up.
    toolkit::Task<void> exportSnapshot(LaunchDiagnosticsInputs inputs) const;

  private:
    std::shared_ptr<FilteredDiagnosticLogger> logger_;
    RuntimeDiagnosticsJsonExporter exporter_;
    std::function<void(std::string_view)> standardOutput_;
    Clock clock_;
};

}  // namespace corvane
