#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/diagnostics/RuntimeLogDiagnostics.h"
#include "diagnostics/DiagnosticLogStack.h"
#include "environment/RuntimeStoragePaths.h"
#include "ink/InkEngineFallbackEvent.h"
#include "time/Clock.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The diagnostics of one process: built first of all, so that every later start-up step can
// log, and closed once when the process is asked to exit.
class DiagnosticBootstrap {
  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    static constexpr std::string_view kShutdownEvent = "app.shutdown";
    static constexpr std::string_view kSnapshotFileName = "runtime-diagnostics.json";
    static constexpr std::string_view kSnapshotPathVariable = "CORVANE_RUNTIME_DIAGNOSTICS_PATH";
    static constexpr std::string_view kSnapshotStdoutVariable =
        "CORVANE_RUNTIME_DIAGNOSTICS_STDOUT";
    static constexpr std::string_view kLogStdoutVariable = "CORVANE_LOG_STDOUT";
    // The exit waits no longer than this for the log to reach the disk.
    static constexpr std::chrono::seconds kShutdownFlushLimit{1};

    using Services = FileDiagnosticLogSink::Services;

    // The real file system with the log's file work on a background thread.
    static Services systemServices(toolkit::Executor& executor);

    // Resolves the profile from the arguments and the environment, composes the loggers and
    // works out the log and snapshot paths. The log's redaction comes from the environment's
    // HOME and USERPROFILE, whatever `services` holds. Touches no file; never fails.
    static std::shared_ptr<DiagnosticBootstrap> create(const std::vector<std::string>& arguments,
                                                       const RuntimeStoragePaths& paths,
                                                       Services services);

    DiagnosticBootstrap(Token, DiagnosticLogStack stack, RuntimeLogDiagnostics logDiagnostics,
                        Clock clock);

    const std::shared_ptr<FilteredDiagnosticLogger>& logger() const { return stack_.logger; }
    const RuntimeLogDiagnostics& logDiagnostics() const { return logDiagnostics_; }
    Clock clock() const { return clock_; }

    // Settles when the lines buffered so far are written (or lost to a file error).
    toolkit::Future<void> flush() const;

    // Records "app.shutdown" and waits for the log file, at most kShutdownFlushLimit (the
    // flush goes on afterwards). Done once: every call answers the first call's future.
    toolkit::Future<void> recordAppShutdown();

  private:
    DiagnosticLogStack stack_;
    RuntimeLogDiagnostics logDiagnostics_;
    Clock clock_;
    std::optional<toolkit::Future<void>> shutdown_;
};

// Records a fallback of the ink engine as the warning "ink_engine.fallback" with the event's
// properties. Raises nothing, so the engine may call it inside any operation.
void recordInkEngineFallback(FilteredDiagnosticLogger& logger, const InkEngineFallbackEvent& event,
                             Instant now);

}  // namespace corvane
