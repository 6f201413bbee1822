#include "app/runtime/diagnostics/LaunchRuntimeDiagnostics.h"

#include <exception>
#include <utility>

namespace corvane {

LaunchRuntimeDiagnostics::LaunchRuntimeDiagnostics(
    std::shared_ptr<FilteredDiagnosticLogger> logger, RuntimeDiagnosticsJsonExporter exporter,
    std::function<void(std::string_view)> standardOutput, Clock clock)
    : logger_(std::move(logger)),
      exporter_(std::move(exporter)),
      standardOutput_(std::move(standardOutput)),
      clock_(std::move(clock)) {}

bool LaunchRuntimeDiagnostics::faultInjectionEnabled(const ProcessEnvironment& environment) {
    if (environment.equals("CORVANE_RUNTIME_FAULT_INJECTION", "1")) {
        return true;
    }
    // Names sort, so every name with the prefix follows its first one.
    const auto next = environment.variables.lower_bound("CORVANE_FAULT_");
    return next != environment.variables.end() && next->first.starts_with("CORVANE_FAULT_");
}

toolkit::Task<void> LaunchRuntimeDiagnostics::exportSnapshot(LaunchDiagnosticsInputs inputs) const {
    const std::string path = inputs.logDiagnostics.runtimeDiagnosticsPath;
    const bool printCopy = inputs.logDiagnostics.printsSnapshotToStandardOutput();
    RuntimeDiagnosticsExportResult result{RuntimeDiagnosticsExportStatus::failed, path, {}};
    std::optional<std::string> printable;
    try {
        const DiagnosticValue document = InkRuntimeDiagnosticsSnapshot::collect(inputs).toJsonMap();
        if (printCopy && !RuntimeDiagnosticsJsonExporter::isSensitive(document)) {
            printable = RuntimeDiagnosticsJsonExporter::prettyText(document);
        }
        result = co_await exporter_.writeSnapshot(document, path);
    } catch (const std::exception& error) {
        result.reason = error.what();
    }
    if (printable && standardOutput_) {
        standardOutput_(std::string(kBeginMarker) + "\n" + *printable + std::string(kEndMarker) +
                        "\n");
    }
    logger_->record(result.toDiagnosticEvent(clock_()));
}

}  // namespace corvane
