#include "diagnostics/CompositeDiagnosticLogger.h"

#include <optional>
#include <utility>

#include "diagnostics/FileDiagnosticLogSink.h"

namespace corvane {

CompositeDiagnosticLogger::CompositeDiagnosticLogger(
    std::shared_ptr<InMemoryDiagnosticLogger> history,
    std::vector<std::shared_ptr<DiagnosticLogger>> sinks,
    std::shared_ptr<InMemoryDiagnosticLogger> failureHistory, toolkit::Executor& executor,
    Clock clock)
    : history_(std::move(history)),
      sinks_(std::move(sinks)),
      failureHistory_(std::move(failureHistory)),
      executor_(&executor),
      clock_(std::move(clock)) {}

void CompositeDiagnosticLogger::record(const DiagnosticEvent& event) noexcept {
    for (const auto& sink : sinks_) {
        try {
            sink->record(event);
        } catch (const std::exception& error) {
            recordSinkFailure(error.what());
        } catch (...) {
            recordSinkFailure("unknown error");
        }
    }
}

void CompositeDiagnosticLogger::recordSinkFailure(std::string reason) noexcept {
    // The failure history is an in-memory logger: recording there cannot call back into this
    // composite, so a failure can never start a chain of failure events. If even this fails
    // (out of memory), the failure goes unrecorded rather than disturbing the caller.
    try {
        DiagnosticProperties properties;
        properties.emplace("reason", std::move(reason));
        failureHistory_->record(DiagnosticEvent(DiagnosticCategory::appLifecycle, kSinkFailedEvent,
                                                DiagnosticSeverity::warning, clock_(),
                                                std::move(properties)));
    } catch (...) {
    }
}

std::vector<DiagnosticEvent> CompositeDiagnosticLogger::recentEvents(std::size_t limit) const {
    return history_->recentEvents(limit);
}

toolkit::Future<void> CompositeDiagnosticLogger::flush() {
    std::optional<toolkit::Future<void>> chain;
    for (const auto& sink : sinks_) {
        auto fileSink = std::dynamic_pointer_cast<FileDiagnosticLogSink>(sink);
        if (!fileSink) {
            continue;
        }
        if (chain) {
            chain = chain->then([fileSink] { return fileSink->flush(); });
        } else {
            chain = fileSink->flush();
        }
    }
    return chain ? *chain : toolkit::Future<void>::ready({}, *executor_);
}

}  // namespace corvane
