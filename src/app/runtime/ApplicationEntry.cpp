/*
 * Runs start-up and shows its result, turning an exception from either into a logged failure and
 * an exit request. The exit is requested last, after the shut-down record has been awaited.
 */
#include "app/runtime/ApplicationEntry.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "toolkit/async/ErrorText.h"

namespace corvane {

toolkit::Task<void> runApplicationEntry(
    std::shared_ptr<ApplicationStartup> startup,
    std::function<void(std::shared_ptr<const AppBootstrap>)> show,
    toolkit::ExitRequester& exitRequester) {
    // Kept for use after the handler, because a coroutine may not co_await inside a catch block.
    std::exception_ptr failure;
    try {
        show(co_await startup->run());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    const std::string message = toolkit::errorText(failure);
    // Null when start-up failed before its diagnostics existed, hence the fallback to stderr.
    if (const auto& diagnostics = startup->diagnostics()) {
        diagnostics->logger()->record(DiagnosticEvent(
            DiagnosticCategory::appLifecycle, "app.start_failed", DiagnosticSeverity::error,
            diagnostics->clock()(), {{"message", message}}));
        co_await diagnostics->recordAppShutdown();
    } else {
        // Without diagnostics there is no log to write to.
        std::fprintf(stderr, "Corvane Board could not start: %s\n", message.c_str());
    }
    exitRequester.requestExit(kStartFailedExitStatus);
}

}  // namespace corvane
