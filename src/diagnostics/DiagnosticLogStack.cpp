/*
 * Wires up the loggers for one resolved profile and returns them together. The profile's settings
 * give the history capacity and the file limits, and the start time goes into choosing the file
 * name. The composite receives the history and the file sink, and the filtered logger is put in
 * front of it. A fallback warning is recorded last, once the whole chain exists.
 */
#include "diagnostics/DiagnosticLogStack.h"

#include <utility>

#include "time/LocalTime.h"

namespace corvane {

DiagnosticLogStack DiagnosticLogStack::create(const LogProfileResolution& resolution,
                                              const std::string& logsFolder,
                                              FileDiagnosticLogSink::Services services) {
    const LogProfileSettings settings = logProfileSettings(resolution.profile);
    const Instant start = services.clock();
    std::string logPath = logsFolder + "/" + logFileName(resolution.profile, toLocalTime(start));

    // The executor and the clock are taken out before services is moved into the file sink,
    // because the composite and the fallback event still need them.
    toolkit::Executor& executor = *services.executor;
    Clock clock = services.clock;
    auto history = std::make_shared<InMemoryDiagnosticLogger>(settings.historyCapacity);
    auto fileSink = FileDiagnosticLogSink::create(logPath, settings.maxFileBytes,
                                                  settings.rotatedFiles, std::move(services));
    // The history is passed three times: as the source of recent events, as the first sink, and as
    // the place for sink failures.
    auto composite = std::make_shared<CompositeDiagnosticLogger>(
        history, std::vector<std::shared_ptr<DiagnosticLogger>>{history, fileSink}, history,
        executor, clock);
    auto logger = std::make_shared<FilteredDiagnosticLogger>(
        DiagnosticLogPolicy(resolution.profile), composite);

    if (resolution.warningReason) {
        DiagnosticProperties properties;
        properties.emplace("reason", *resolution.warningReason);
        properties.emplace("fallbackProfile", logProfileName(resolution.profile));
        logger->record(DiagnosticEvent(DiagnosticCategory::appLifecycle, kProfileFallbackEvent,
                                       DiagnosticSeverity::warning, clock(),
                                       std::move(properties)));
    }
    return {resolution,          std::move(logPath),   std::move(history),
            std::move(fileSink), std::move(composite), std::move(logger)};
}

}  // namespace corvane
