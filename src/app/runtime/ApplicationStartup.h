#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/controllers/OverlayDisplayCoordinator.h"
#include "app/controllers/OverlayPointerInteractionCoordinator.h"
#include "app/controllers/RecordingController.h"
#include "app/controllers/RecordingStartCoordinator.h"
#include "app/controllers/RuntimeOverlayAdapter.h"
#include "app/runtime/AppBootstrap.h"
#include "app/runtime/OverlayCompositorCoordinator.h"
#include "app/runtime/RuntimeInkOptions.h"
#include "app/runtime/RuntimeSettings.h"
#include "app/runtime/diagnostics/DiagnosticBootstrap.h"
#include "environment/ProcessEnvironment.h"
#include "environment/RuntimeStoragePaths.h"
#include "ink/InkEnginePipeline.h"
#include "ink/LoomTextureTileFrameEngine.h"
#include "ink/TextureTileFrameCache.h"
#include "native/MacOSNativeServices.h"
#include "rendering/BoardPngExportService.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Task.h"
#include "toolkit/engine/ExitRequester.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "workflow/FileBoardSessionStore.h"

namespace corvane {

// What start-up takes from the engine and the process; tests pass fakes.
struct AppStartupServices {
    std::vector<std::string> arguments;  // only the diagnostics read them
    ProcessEnvironment environment;      // read once at entry; nothing reads the live one
    toolkit::Executor* executor = nullptr;
    toolkit::BinaryMessenger* messenger = nullptr;  // the App's end of the host link
    toolkit::ExitRequester* exitRequester = nullptr;
    DiagnosticBootstrap::Services diagnostics;  // log files, their worker and the clock
    // Where the launch snapshot's copy for standard output goes.
    std::function<void(std::string_view)> standardOutput;

    // The process's own world: the real file system, a log worker thread, stdout.
    static AppStartupServices system(std::vector<std::string> arguments,
                                     ProcessEnvironment environment, toolkit::Executor& executor,
                                     toolkit::BinaryMessenger& messenger,
                                     toolkit::ExitRequester& exitRequester);
};

// Builds the one AppBootstrap of the process: runs the start-up steps in their fixed order on
// the UI thread, awaiting only the steps that wait for the host or the disk.
class ApplicationStartup : public std::enable_shared_from_this<ApplicationStartup> {
  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    static std::shared_ptr<ApplicationStartup> create(AppStartupServices services);
    ApplicationStartup(Token, AppStartupServices services);
    ApplicationStartup(const ApplicationStartup&) = delete;
    ApplicationStartup& operator=(const ApplicationStartup&) = delete;

    // Fails only when a step raises; a missing host or a failed file operation is an answer,
    // not an error. The start-up keeps itself alive until it is done.
    toolkit::Task<std::shared_ptr<const AppBootstrap>> run();

    // The diagnostics once the first step has run (null before), also when a later step
    // failed: whoever handles the failure logs through them.
    const std::shared_ptr<DiagnosticBootstrap>& diagnostics() const { return diagnostics_; }

  private:
    // The steps, in the order run() takes them; each reads what the earlier ones left here.
    void startDiagnostics();
    void readEnvironmentOptions();
    void connectHostServices();
    toolkit::Future<void> loadSettings();
    toolkit::Future<void> probeCompositor();
    void decideNativeCompositorInk();
    void buildInkEnginePipeline();
    void buildTextureInk();
    void buildRecordingController();
    void buildOverlayCoordinators();
    void buildRecordingStart();
    void openSessionStore();
    void buildBootstrap();
    void fillOverlayCallbacks(AppBootstrap& bootstrap) const;
    void registerExitHook();
    toolkit::Future<void> exportLaunchSnapshot();

    AppStartupServices services_;
    RuntimeStoragePaths paths_;
    std::shared_ptr<DiagnosticBootstrap> diagnostics_;
    std::optional<RuntimeInkOptions> inkOptions_;
    std::shared_ptr<MacOSNativeServices> hostServices_;
    std::shared_ptr<const RuntimeSettings> settings_;
    std::optional<OverlayCompositorStatus> compositorStatus_;
    bool nativeCompositorInk_ = false;
    std::shared_ptr<const InkEnginePipeline> inkPipeline_;
    std::shared_ptr<const LoomTextureTileFrameEngine> tileEngine_;
    std::shared_ptr<TextureTileFrameCache> tileCache_;
    std::shared_ptr<RecordingController> recordingController_;
    std::shared_ptr<const RecordingStartCoordinator> recordingStart_;
    std::shared_ptr<OverlayPointerInteractionCoordinator> pointerCoordinator_;
    std::shared_ptr<OverlayDisplayCoordinator> displayCoordinator_;
    std::shared_ptr<const FileBoardSessionStore> sessionStore_;
    std::shared_ptr<AppBootstrap> bootstrap_;
};

}  // namespace corvane
