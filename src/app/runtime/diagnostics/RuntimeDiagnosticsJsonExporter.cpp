#include "app/runtime/diagnostics/RuntimeDiagnosticsJsonExporter.h"

#include <array>
#include <exception>
#include <utility>

#include "app/runtime/diagnostics/DiagnosticPathHint.h"
#include "toolkit/async/ErrorText.h"

namespace corvane {

namespace {

// Beyond the keys no log event may carry: whole sample, pixel and pressure series.
constexpr std::array<std::string_view, 3> kSnapshotOnlySensitiveKeys = {"samples", "pixels",
                                                                        "pressureHistory"};

bool isSensitiveKey(std::string_view key) {
    if (isSensitivePropertyKey(key)) {
        return true;
    }
    for (const std::string_view sensitive : kSnapshotOnlySensitiveKeys) {
        if (key == sensitive) {
            return true;
        }
    }
    return false;
}

std::string parentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Blocking; runs on the file worker.
LogWriteResult writeWholeFile(FileSystem& files, const std::string& path, const std::string& text) {
    if (const auto folder = parentFolder(path); !folder.empty()) {
        if (const auto error = files.createFolders(folder)) {
            return FileOperationError{"create folder", folder, error};
        }
    }
    if (const auto error = files.removeFile(path);
        error && error != std::errc::no_such_file_or_directory) {
        return FileOperationError{"replace", path, error};
    }
    if (const auto error = files.append(path, text)) {
        files.removeFile(path);  // a snapshot is whole or absent
        return FileOperationError{"write", path, error};
    }
    return std::nullopt;
}

}  // namespace

std::string_view runtimeDiagnosticsExportStatusName(RuntimeDiagnosticsExportStatus status) {
    return status == RuntimeDiagnosticsExportStatus::written ? "written" : "failed";
}

DiagnosticEvent RuntimeDiagnosticsExportResult::toDiagnosticEvent(Instant time) const {
    DiagnosticProperties properties;
    properties.emplace("status", runtimeDiagnosticsExportStatusName(status));
    properties.emplace("pathHint", diagnosticPathHint(path));
    if (reason) {
        properties.emplace("reason", *reason);
    }
    return DiagnosticEvent(DiagnosticCategory::appLifecycle, std::string(kEventName),
                           status == RuntimeDiagnosticsExportStatus::written
                               ? DiagnosticSeverity::info
                               : DiagnosticSeverity::warning,
                           time, std::move(properties));
}

RuntimeDiagnosticsJsonExporter::RuntimeDiagnosticsJsonExporter(
    std::shared_ptr<FileSystem> files, std::shared_ptr<LogFileWorker> worker,
    toolkit::Executor& executor)
    : files_(std::move(files)), worker_(std::move(worker)), executor_(&executor) {}

bool RuntimeDiagnosticsJsonExporter::isSensitive(const DiagnosticValue& document) {
    if (document.is_object()) {
        for (const auto& [key, value] : document.items()) {
            if (isSensitiveKey(key) || isSensitive(value)) {
                return true;
            }
        }
    } else if (document.is_array()) {
        for (const auto& element : document) {
            if (isSensitive(element)) {
                return true;
            }
        }
    }
    return false;
}

std::string RuntimeDiagnosticsJsonExporter::prettyText(const DiagnosticValue& document) {
    // Text that is not UTF-8 is written with replacement characters rather than refused.
    return document.dump(2, ' ', false, DiagnosticValue::error_handler_t::replace) + "\n";
}

toolkit::Future<RuntimeDiagnosticsExportResult> RuntimeDiagnosticsJsonExporter::writeSnapshot(
    const DiagnosticValue& document, const std::string& path) const {
    using Result = RuntimeDiagnosticsExportResult;
    using Status = RuntimeDiagnosticsExportStatus;
    if (isSensitive(document)) {
        return toolkit::Future<Result>::ready(
            Result{Status::failed, path, std::string(Result::kSensitiveReason)}, *executor_);
    }
    std::string text;
    try {
        text = prettyText(document);
    } catch (const std::exception& error) {
        return toolkit::Future<Result>::ready(Result{Status::failed, path, error.what()},
                                              *executor_);
    }
    auto files = files_;
    return worker_
        ->run([files, path, text = std::move(text)] { return writeWholeFile(*files, path, text); })
        .then([path](const LogWriteResult& error) {
            return error ? Result{Status::failed, path, error->message()}
                         : Result{Status::written, path, std::nullopt};
        })
        .recover([path](const std::exception_ptr& error) {
            return Result{Status::failed, path, toolkit::errorText(error)};
        });
}

}  // namespace corvane
