/*
 * Sets up the logging of the process and closes it at exit. Creation resolves the log profile,
 * builds the logger stack and gathers a description of that set-up for the runtime report; the
 * resulting object keeps both. At exit it records one last event and flushes the stack, and
 * repeated shutdown calls share one stored future. A free function records ink engine fallbacks
 * through the same kind of logger.
 */
#include "app/runtime/diagnostics/DiagnosticBootstrap.h"

#include <utility>

#include "diagnostics/BackgroundLogFileWorker.h"
#include "storage/PosixFileSystem.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

// A blank variable counts as unset: " /tmp/a.json " gives "/tmp/a.json", while "  " falls back to
// the default file name in the logs folder.
std::string snapshotPath(const ProcessEnvironment& environment, const std::string& logsFolder) {
    if (const auto configured = environment.value(DiagnosticBootstrap::kSnapshotPathVariable)) {
        const auto trimmed = toolkit::trimWhiteSpace(*configured);
        if (!trimmed.empty()) {
            return std::string(trimmed);
        }
    }
    return logsFolder + "/" + std::string(DiagnosticBootstrap::kSnapshotFileName);
}

// Describes the destinations for the report and does not choose them, since the stack is composed
// without this list. Either variable adds "stdout", and both together still add it once.
std::vector<std::string> destinations(const ProcessEnvironment& environment) {
    std::vector<std::string> result{"memory", "file"};
    if (environment.equals(DiagnosticBootstrap::kSnapshotStdoutVariable, "1") ||
        environment.equals(DiagnosticBootstrap::kLogStdoutVariable, "1")) {
        result.emplace_back("stdout");
    }
    return result;
}

}  // namespace

DiagnosticBootstrap::Services DiagnosticBootstrap::systemServices(toolkit::Executor& executor) {
    return {&executor, std::make_shared<PosixFileSystem>(),
            std::make_shared<BackgroundLogFileWorker>(executor), systemClock()};
}

std::shared_ptr<DiagnosticBootstrap> DiagnosticBootstrap::create(
    const std::vector<std::string>& arguments, const RuntimeStoragePaths& paths,
    Services services) {
    const ProcessEnvironment& environment = paths.environment();
    const LogProfileResolution resolution =
        LogProfileResolver::resolve(arguments, environment.variables);
    const std::string logsFolder = paths.localStorageDirectory(LocalDataKind::diagnosticsLog);
    Clock clock = services.clock;
    // Whatever wrote a text (a system error naming a file included), the log shows the home
    // folder as "~": the sink redacts every line, with the folders of this process.
    services.redaction = LogTextRedaction::fromEnvironment(environment.variables);
    // The stack records the profile fallback warning itself, once its loggers exist.
    DiagnosticLogStack stack = DiagnosticLogStack::create(resolution, logsFolder, services);

    RuntimeLogDiagnostics logDiagnostics;
    logDiagnostics.profile = resolution.profile;
    logDiagnostics.source = resolution.source;
    logDiagnostics.logDestinations = destinations(environment);
    // On for every profile except release.
    logDiagnostics.supportDiagnosticsEnabled = resolution.profile != LogProfile::release;
    // Taken from the stack instead of being composed again here, so the report and the stack
    // cannot name different files.
    logDiagnostics.diagnosticsLogPath = stack.logPath;
    logDiagnostics.runtimeDiagnosticsPath = snapshotPath(environment, logsFolder);
    logDiagnostics.warningReason = resolution.warningReason;

    return std::make_shared<DiagnosticBootstrap>(Token{}, std::move(stack),
                                                 std::move(logDiagnostics), std::move(clock));
}

// std::make_shared needs a public constructor. Token is private and its explicit constructor rules
// out a bare {}, so code outside the class has to go through create().
DiagnosticBootstrap::DiagnosticBootstrap(Token, DiagnosticLogStack stack,
                                         RuntimeLogDiagnostics logDiagnostics, Clock clock)
    : stack_(std::move(stack)),
      logDiagnostics_(std::move(logDiagnostics)),
      clock_(std::move(clock)) {}

toolkit::Future<void> DiagnosticBootstrap::flush() const {
    return stack_.composite->flush();
}

// A timeout or a flush error is swallowed by the recover step, so neither makes the exit fail.
toolkit::Future<void> DiagnosticBootstrap::recordAppShutdown() {
    // The stored future is also the mark that shutdown has begun: a second call records nothing
    // and starts no second flush.
    if (!shutdown_) {
        // Recorded before the flush starts, so that the flush covers this event too.
        stack_.logger->record(DiagnosticEvent::info(DiagnosticCategory::appLifecycle,
                                                    std::string(kShutdownEvent), {}, clock_()));
        // A flush that is late only stops being waited for; it still finishes on its own.
        shutdown_ = toolkit::withTimeout(flush(), kShutdownFlushLimit)
                        .recover([](const std::exception_ptr&) {});
    }
    return *shutdown_;
}

void recordInkEngineFallback(FilteredDiagnosticLogger& logger, const InkEngineFallbackEvent& event,
                             Instant now) {
    try {
        logger.record(DiagnosticEvent(DiagnosticCategory::inkEngine, "ink_engine.fallback",
                                      DiagnosticSeverity::warning, now,
                                      event.toDiagnosticProperties()));
    } catch (...) {
        // Building the event can only fail for lack of memory; the engine goes on regardless.
    }
}

}  // namespace corvane
