#include "app/runtime/ApplicationStartup.h"

#include <cstdio>
#include <utility>

#include "app/runtime/RuntimeNativeInk.h"
#include "app/runtime/RuntimeRecording.h"
#include "app/runtime/diagnostics/LaunchRuntimeDiagnostics.h"
#include "ink/ApplicationInkEngine.h"
#include "ink/KilnInkDynamicLibraryResolver.h"
#include "time/Clock.h"

namespace corvane {

namespace {

CompositorStatusWords wordsOf(const OverlayCompositorStatus& status) {
    CompositorStatusWords words;
    words.fallbackKind = overlayCompositorFallbackKindName(status.capabilities.fallbackKind);
    words.capability = capabilityStateName(status.capability);
    if (status.capabilities.fallbackReason) {
        words.fallbackReasonCode = status.capabilities.fallbackReason->fallbackReasonCode;
    }
    words.statusMessage = status.statusMessage;
    return words;
}

// Where this executable would load the pen-dynamics library from; none when the running
// executable cannot be found.
std::optional<KilnLibraryLocation> currentLibraryLocation() {
    try {
        const auto library = KilnInkDynamicLibraryResolver::resolveCurrent();
        return KilnLibraryLocation{library.path, library.fileName,
                                   std::string(kilnInkDynamicLibrarySourceName(library.source))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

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

std::shared_ptr<ApplicationStartup> ApplicationStartup::create(AppStartupServices services) {
    return std::make_shared<ApplicationStartup>(Token{}, std::move(services));
}

ApplicationStartup::ApplicationStartup(Token, AppStartupServices services)
    : services_(std::move(services)), paths_(services_.environment) {}

// Each step reads what the steps before it left; a step added later joins at its place in
// this order.
toolkit::Task<std::shared_ptr<const AppBootstrap>> ApplicationStartup::run() {
    const auto self = shared_from_this();
    startDiagnostics();
    readEnvironmentOptions();
    connectHostServices();
    co_await loadSettings();
    co_await probeCompositor();
    decideNativeCompositorInk();
    buildInkEnginePipeline();
    buildTextureInk();
    buildRecordingController();
    buildOverlayCoordinators();
    buildRecordingStart();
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

// Building the services sends nothing to the host.
void ApplicationStartup::connectHostServices() {
    hostServices_ = std::make_shared<MacOSNativeServices>(
        *services_.messenger, inkOptions_->nativeInput, diagnostics_->logger());
}

// The hotkeys are registered before anything else asks the host for something. A settings
// file that cannot be read, or hotkeys the host refuses, end up in the result, not here.
toolkit::Future<void> ApplicationStartup::loadSettings() {
    return RuntimeSettings::initialize(
               diagnostics_->logger(),
               std::shared_ptr<HotkeyService>(hostServices_, &hostServices_->hotkeys()), paths_,
               services_.diagnostics.files, services_.diagnostics.clock)
        .then([this](const std::shared_ptr<const RuntimeSettings>& settings) {
            settings_ = settings;
        });
}

// A host that does not answer within the limit only leaves native compositor ink off.
toolkit::Future<void> ApplicationStartup::probeCompositor() {
    auto coordinator = std::make_shared<OverlayCompositorCoordinator>(
        std::shared_ptr<OverlayCompositorService>(hostServices_,
                                                  &hostServices_->overlayCompositor()),
        diagnostics_->logger(), OverlayCompositorCoordinator::kDefaultTimeout,
        services_.diagnostics.clock);
    return coordinator->refreshCapabilities().then(
        [this, coordinator](const OverlayCompositorStatus& status) { compositorStatus_ = status; });
}

// Native compositor ink needs the opt-in, no opt-out, and an overlay that composes straight
// and premultiplied alpha; it is off in every other case.
void ApplicationStartup::decideNativeCompositorInk() {
    const OverlayCompositorCapabilities& capabilities = compositorStatus_->capabilities;
    nativeCompositorInk_ =
        inkOptions_->enableMacOSNativeInk && !inkOptions_->disableMacOSTextureInk &&
        capabilities.supportsPerPixelAlpha && capabilities.supportsPremultipliedAlpha;
}

// The pen-dynamics library is opened here; when it is missing or fails, the in-app engine
// serves and one "ink_engine.fallback" warning says why.
void ApplicationStartup::buildInkEnginePipeline() {
    std::weak_ptr<FilteredDiagnosticLogger> logger = diagnostics_->logger();
    Clock clock = services_.diagnostics.clock;
    inkPipeline_ = std::make_shared<const InkEnginePipeline>(buildApplicationInkEnginePipeline(
        services_.environment.variables, [logger, clock](const InkEngineFallbackEvent& event) {
            if (const auto alive = logger.lock()) {
                recordInkEngineFallback(*alive, event, clock());
            }
        }));
}

// Textured brushes are rasterised here into tiles for the host's native ink layer.
void ApplicationStartup::buildTextureInk() {
    tileEngine_ = std::make_shared<const LoomTextureTileFrameEngine>(inkPipeline_);
    tileCache_ = std::make_shared<TextureTileFrameCache>();
}

// Listens to the host's recording reports from here on, so the badge follows them.
void ApplicationStartup::buildRecordingController() {
    recordingController_ = RecordingController::create(
        hostServices_->recording(), services_.diagnostics.clock, *services_.executor);
}

void ApplicationStartup::buildRecordingStart() {
    recordingStart_ =
        std::make_shared<const RecordingStartCoordinator>(RecordingStartCoordinator::Collaborators{
            RecordingTargetSelector(hostServices_->displayTopology()),
            RecordingOutputPathPlanner("/", services_.diagnostics.clock,
                                       *services_.diagnostics.files),
            runtimeRecordingStoragePreflight(*hostServices_), recordingController_});
}

// The compositor takes part in the pointer switches only when native compositor ink is on; the
// display coordinator always moves the ink layer with the window.
void ApplicationStartup::buildOverlayCoordinators() {
    MacOSNativeServices& host = *hostServices_;
    OverlayPointerInteractionCoordinator::Collaborators pointer;
    pointer.pointerModeService = &host.pointerMode();
    pointer.overlayWindow = &host.overlayWindow();
    pointer.compositor = nativeCompositorInk_ ? &host.overlayCompositor() : nullptr;
    pointer.setNativeRegions = [services = hostServices_](
                                   const std::vector<OverlayInteractiveRegion>& regions,
                                   double devicePixelRatio) {
        return RuntimeOverlayAdapter::setNativeInteractiveRegions(services->overlayInteraction(),
                                                                  regions, devicePixelRatio);
    };
    pointer.logger = diagnostics_->logger();
    pointerCoordinator_ =
        std::make_shared<OverlayPointerInteractionCoordinator>(std::move(pointer));

    OverlayDisplayCoordinator::Collaborators display;
    display.overlayWindow = &host.overlayWindow();
    display.compositor = &host.overlayCompositor();
    display.logger = diagnostics_->logger();
    displayCoordinator_ = std::make_shared<OverlayDisplayCoordinator>(std::move(display));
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
    fillOverlayCallbacks(*bootstrap);
    bootstrap->inkSamples = hostServices_->input().inkSamples();
    bootstrap->hotkeyEvents = hostServices_->hotkeys().events().map(&AppHotkeyEvent::fromPlatform);
    bootstrap->initialCompositorStatus = *compositorStatus_;
    bootstrap->recordingHudStates = runtimeRecordingHudStates(*recordingController_);
    bootstrap->startRecording =
        [start = recordingStart_, files = services_.diagnostics.files,
         folder = paths_.defaultRecordingDirectory()](RecordingStartOptions options) {
            return runtimeStartRecording(*start, *files, folder, options);
        };
    bootstrap->stopRecording = [controller = recordingController_] {
        return runtimeStopRecording(*controller);
    };
    bootstrap->initialSettings = settings_->initialResult();
    bootstrap->saveHotkeys = settings_->saveHotkeys();
    bootstrap->saveDrawingPreferences = settings_->saveDrawingPreferences();
    bootstrap->defaultBoardExportPath = paths_.defaultBoardExportPath();

    // The stores and the export answer synchronously with result values; the answers are
    // handed back as futures so that callers never run inside the call they made.
    auto exportService = std::make_shared<const BoardPngExportService>();
    bootstrap->exportBoard = [exportService, paths = paths_, &executor](BoardSessionPtr session,
                                                                        BoardExportConfig config) {
        return toolkit::Future<BoardExportResult>::ready(
            exportService->exportCurrentBoard(
                *session, config.withTargetPath(paths.exportTargetPath(config.targetPath()))),
            executor);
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
    const bool nativeInk = nativeCompositorInk_;
    bootstrap->canNativeInkPaintFrame = [nativeInk](const BoardRenderCommandList& commands) {
        return runtimeCanNativeInkPaintFrame(commands, nativeInk);
    };
    MacOSNativeOverlayCompositorService* compositor = &hostServices_->overlayCompositor();
    bootstrap->submitNativeInkFrame = [compositor, nativeInk, pipeline = inkPipeline_,
                                       tiles = tileEngine_,
                                       cache = tileCache_](NativeInkFrame frame) {
        return runtimeSubmitMacOSNativeInkFrame(*compositor, frame, *pipeline, *tiles, nativeInk,
                                                cache.get());
    };
    bootstrap->clearNativeInkFrame = [compositor, cache = tileCache_] {
        return runtimeClearNativeInkFrame(*cache, *compositor);
    };
    bootstrap->keepAlive = {hostServices_,       inkPipeline_,         tileEngine_,
                            tileCache_,          recordingController_, recordingStart_,
                            pointerCoordinator_, displayCoordinator_};
    bootstrap_ = std::move(bootstrap);
}

// The host services and the coordinators are shared by the callbacks, so a callback kept past
// the bootstrap still reaches live objects.
void ApplicationStartup::fillOverlayCallbacks(AppBootstrap& bootstrap) const {
    auto host = hostServices_;
    auto pointer = pointerCoordinator_;
    auto display = displayCoordinator_;
    OverlayCompositorService* compositor =
        nativeCompositorInk_ ? &hostServices_->overlayCompositor() : nullptr;
    bootstrap.setBoardVisible = [host, pointer, compositor](bool visible) {
        pointer->rememberBoardVisible(visible);
        return RuntimeOverlayAdapter::setBoardVisible(host->overlayWindow(), visible, compositor);
    };
    bootstrap.setPointerModeEnabled = [pointer](bool enabled) {
        return pointer->setPointerModeEnabled(enabled);
    };
    bootstrap.setInteractiveRegions = [pointer](std::vector<OverlayInteractiveRegion> regions,
                                                double devicePixelRatio) {
        return pointer->setInteractiveRegions(std::move(regions), devicePixelRatio);
    };
    bootstrap.getOverlayDisplays = [host] {
        return RuntimeOverlayAdapter::getOverlayDisplays(host->displayTopology());
    };
    bootstrap.setOverlayDisplay = [display](OverlayDisplayInfo info) {
        return RuntimeOverlayAdapter::setOverlayDisplay(*display, info);
    };
    bootstrap.displayTopologyChanges = RuntimeOverlayAdapter::displayTopologyChanges(host->input());
    bootstrap.holdInterruptions = RuntimeOverlayAdapter::holdInterruptions(host->input());
    bootstrap.requestTextInputFocus = [host] {
        return RuntimeOverlayAdapter::requestTextInputFocus(host->applicationLifecycle());
    };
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
    inputs.compositor = wordsOf(*compositorStatus_);
    const InkEngineAvailability availability = inkPipeline_->availability();
    inputs.inkEngineEnabled = inkOptions_->inkEngine.enabled();
    inputs.inkEngineAvailability = inkEngineAvailabilityStateName(availability.state());
    inputs.inkEngineAvailabilityMessage = availability.message();
    inputs.libraryLocation = currentLibraryLocation();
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
