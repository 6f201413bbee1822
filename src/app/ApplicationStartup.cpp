#include "app/ApplicationStartup.h"
#include "time/Clock.h"

#include <cstdio>
#include <utility>

#include "app/diagnostics/LaunchRuntimeDiagnostics.h"

namespace corvane {

AppStartupServices AppStartupServices::system(std::vector<std::string> arguments,
                                              ProcessEnvironment environment,
                                              toolkit::Executor& executor,
                                              toolkit::BinaryMessenger& messenger,
                                              toolkit::ExitRequester& exitRequester) {
    AppStartupServices services;
    services.arguments = std::move(arguments);
    services.environment = std::move(environment);
    services.executor = &executor;
    services.messenger = &messenger;
    services.exitRequester = &exitRequester;
    services.diagnostics = DiagnosticBootstrap::systemServices(executor);
    services.standardOutput = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    return services;
}

ApplicationStartup::ApplicationStartup(AppStartupServices services)
    : services_(std::move(services)), paths_(services_.environment) {}

toolkit::Task<std::shared_ptr<const AppBootstrap>> ApplicationStartup::run() {
    startDiagnostics();
    readEnvironmentOptions();
    decideNativeCompositorInk();
    openSessionStore();
    buildBootstrap();
    bootstrap_->recordAppStart(services_.diagnostics.clock());
    registerExitHook();
    co_await exportLaunchSnapshot();
    co_return bootstrap_;
}

// First of all, so that every later step can log. The storage paths built here are the
// process's one set: every later step reads the same environment through them.
void ApplicationStartup::startDiagnostics() {
    diagnostics_ = DiagnosticBootstrap::create(services_.arguments, paths_, services_.diagnostics);
}

void ApplicationStartup::readEnvironmentOptions() {
    inkOptions_ = RuntimeInkOptions::fromEnvironment(services_.environment);
}

// Native compositor ink needs the opt-in, no opt-out, and an overlay that composes straight
// and premultiplied alpha; it stays off without a probe that says so.
void ApplicationStartup::decideNativeCompositorInk() {
    nativeCompositorInk_ = false;
}

void ApplicationStartup::openSessionStore() {
    sessionStore_ = std::make_shared<const FileBoardSessionStore>(
        paths_.boardSessionDirectory(), paths_.recentSessionIndexFile(), systemClock());
}

void ApplicationStartup::buildBootstrap() {
    auto bootstrap = std::make_shared<AppBootstrap>();
    toolkit::Executor& executor = *services_.executor;
    bootstrap->logger = diagnostics_->logger();
    bootstrap->logDiagnostics = diagnostics_->logDiagnostics();
    toolkit::ExitRequester* exitRequester = services_.exitRequester;
    bootstrap->requestApplicationExit = [exitRequester] { exitRequester->requestExit(); };
    bootstrap->defaultBoardExportPath = paths_.defaultBoardExportPath();

    // The stores and the export answer synchronously with result values; the answers are
    // handed back as futures so that callers never run inside the call they made.
    auto exportService = std::make_shared<const BoardPngExportService>();
    bootstrap->exportBoard = [exportService, &executor](BoardSessionPtr session,
                                                        BoardExportConfig config) {
        return toolkit::Future<BoardExportResult>::ready(
            exportService->exportCurrentBoard(*session, config), executor);
    };
    auto store = sessionStore_;
    bootstrap->saveSession = [store, &executor](BoardSessionPtr session, std::string title) {
        return toolkit::Future<BoardSessionSaveResult>::ready(store->save(*session, title),
                                                              executor);
    };
    bootstrap->loadSession = [store, &executor](std::string path) {
        return toolkit::Future<BoardSessionLoadResult>::ready(store->load(path), executor);
    };
    bootstrap->recentSessions = [store, &executor] {
        return toolkit::Future<RecentSessionsResult>::ready(store->recentSessions(), executor);
    };
    bootstrap->nativeCompositorInk = nativeCompositorInk_;
    bootstrap_ = std::move(bootstrap);
}

// The exit waits for the shut-down record and the log flush (at most a second), once.
void ApplicationStartup::registerExitHook() {
    services_.exitRequester->addHook([diagnostics = diagnostics_] {
        return diagnostics->recordAppShutdown().then([] { return toolkit::ExitResponse::exit; });
    });
}

toolkit::Future<void> ApplicationStartup::exportLaunchSnapshot() {
    LaunchDiagnosticsInputs inputs;
    inputs.collectedAt = services_.diagnostics.clock();
    inputs.recentEvents = diagnostics_->logger()->recentEvents(200);
    inputs.logDiagnostics = diagnostics_->logDiagnostics();
    inputs.nativeInputEnabled = inkOptions_->nativeInput.enabled;
    inputs.nativeCompositorInk = nativeCompositorInk_;
    inputs.faultInjectionEnabled =
        LaunchRuntimeDiagnostics::faultInjectionEnabled(services_.environment);
    auto launch = std::make_shared<LaunchRuntimeDiagnostics>(
        diagnostics_->logger(),
        RuntimeDiagnosticsJsonExporter(services_.diagnostics.files, services_.diagnostics.worker,
                                       *services_.executor),
        services_.standardOutput, services_.diagnostics.clock);
    // The export object lives until its task is done.
    return launch->exportSnapshot(std::move(inputs)).future().then([launch] {});
}

}  // namespace corvane
