#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/DiagnosticEvent.h"
#include "diagnostics/LogFileWorker.h"
#include "storage/FileSystem.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"

namespace corvane {

enum class RuntimeDiagnosticsExportStatus { written, failed };

std::string_view runtimeDiagnosticsExportStatusName(RuntimeDiagnosticsExportStatus status);

// What became of one launch snapshot.
struct RuntimeDiagnosticsExportResult {
    static constexpr std::string_view kEventName = "runtime_diagnostics.export";
    static constexpr std::string_view kSensitiveReason = "sensitive_runtime_diagnostics_payload";

    RuntimeDiagnosticsExportStatus status = RuntimeDiagnosticsExportStatus::failed;
    std::string path;
    std::optional<std::string> reason;

    // Info when written, else a warning; the path only as a hint.
    DiagnosticEvent toDiagnosticEvent(Instant time) const;

    friend bool operator==(const RuntimeDiagnosticsExportResult&,
                           const RuntimeDiagnosticsExportResult&) = default;
};

// Writes the launch snapshot document as one whole file, unless it carries a key that may hold
// screen, audio, stroke or credential data. The file work runs on the diagnostics' file worker.
class RuntimeDiagnosticsJsonExporter {
  public:
    RuntimeDiagnosticsJsonExporter(std::shared_ptr<FileSystem> files,
                                   std::shared_ptr<LogFileWorker> worker,
                                   toolkit::Executor& executor);

    // True when a map key anywhere in the document, through nested maps and lists, is a
    // sensitive key.
    static bool isSensitive(const DiagnosticValue& document);
    // The document indented by two spaces, with a final newline.
    static std::string prettyText(const DiagnosticValue& document);

    // A sensitive document is refused without touching a file. Otherwise the parent folders
    // are made and the file is replaced; a write that fails leaves no partial file behind.
    // Never fails: errors come back as a failed result whose reason is the error's text.
    toolkit::Future<RuntimeDiagnosticsExportResult> writeSnapshot(const DiagnosticValue& document,
                                                                  const std::string& path) const;

  private:
    std::shared_ptr<FileSystem> files_;
    std::shared_ptr<LogFileWorker> worker_;
    toolkit::Executor* executor_;
};

}  // namespace corvane
