#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/controllers/NativeInkFrame.h"
#include "app/controllers/OverlayDisplayInfo.h"
#include "app/controllers/OverlayInteractiveRegion.h"
#include "app/controllers/RecordingStartOptions.h"
#include "app/controllers/SettingsOperationResult.h"
#include "app/preferences/DrawingPreferencesPatch.h"
#include "app/runtime/AppHotkeyEvent.h"
#include "app/runtime/OverlayCompositorStatus.h"
#include "app/runtime/RecordingHudState.h"
#include "app/runtime/diagnostics/RuntimeLogDiagnostics.h"
#include "board/BoardSession.h"
#include "board/InkInputSample.h"
#include "diagnostics/FilteredDiagnosticLogger.h"
#include "environment/LocalFirstStoragePolicy.h"
#include "export/BoardExportConfig.h"
#include "export/BoardExportResult.h"
#include "rendering/BoardRenderCommand.h"
#include "settings/HotkeySettings.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"
#include "workflow/BoardSessionStoreResult.h"

namespace corvane {

// An event that carries nothing but the fact that it happened.
using Signal = std::monostate;

// The hand-over from the runtime to the user interface: the logger, what start-up found out, the
// event streams and the callbacks into the host services, the stores and the export. Built once,
// complete before any view sees it, and never changed afterwards. The fields keep one fixed
// order (a new one joins at its place); each callback only forwards to the operation named.
struct AppBootstrap {
    std::shared_ptr<FilteredDiagnosticLogger> logger;
    RuntimeLogDiagnostics logDiagnostics;
    LocalFirstStoragePolicy storagePolicy;
    // Asks for the application's exit; the exit hook still runs before the process ends.
    std::function<void()> requestApplicationExit;

    // The host's overlay window. Each answers whether the host did it; a callback that is not
    // set stands for a host that cannot.
    std::function<toolkit::Future<bool>(bool visible)> setBoardVisible;
    std::function<toolkit::Future<bool>(bool enabled)> setPointerModeEnabled;
    std::function<toolkit::Future<bool>(std::vector<OverlayInteractiveRegion> regions,
                                        double devicePixelRatio)>
        setInteractiveRegions;
    // An empty list when the host cannot say.
    std::function<toolkit::Future<std::vector<OverlayDisplayInfo>>()> getOverlayDisplays;
    std::function<toolkit::Future<bool>(OverlayDisplayInfo display)> setOverlayDisplay;
    toolkit::Stream<Signal> displayTopologyChanges;

    // Nothing feeds this one; it exists so that the page's wiring is uniform.
    toolkit::Stream<Signal> nativePointerEvents;
    // The host's pen samples; nothing arrives while native input is off.
    toolkit::Stream<InkInputSample> inkSamples;
    // The host's global hotkeys and hold key; listening opens the host's key-event subscription.
    toolkit::Stream<AppHotkeyEvent> hotkeyEvents;
    // One event per interruption of a hold: deactivation, a display change or a time-out.
    toolkit::Stream<Signal> holdInterruptions;
    // Nothing feeds this one either.
    toolkit::Stream<Signal> activationRequests;

    RecordingHudState initialRecordingHud;
    // What the start-up probe found the overlay can do for transparent ink.
    OverlayCompositorStatus initialCompositorStatus;
    toolkit::Stream<RecordingHudState> recordingHudStates;
    // Screen recording into the recordings folder; no control calls them, the badge follows the
    // statuses. A folder that cannot be created fails the start; every other failure is a
    // failed status.
    std::function<toolkit::Future<void>(RecordingStartOptions options)> startRecording;
    std::function<toolkit::Future<void>()> stopRecording;

    // The settings start-up loaded (the defaults when it could not), and the page's two saves.
    // Each save answers what is in force afterwards; saves run one after another in call order.
    SettingsOperationResult initialSettings;
    std::function<toolkit::Future<SettingsOperationResult>(HotkeySettings)> saveHotkeys;
    std::function<toolkit::Future<SettingsOperationResult>(DrawingPreferencesPatch)>
        saveDrawingPreferences;
    // Whose modifier names the shortcut editor shows and whose reserved combinations it flags;
    // the hotkeys' stored form does not depend on it.
    HotkeyPlatform hotkeyPlatform = kRunningHotkeyPlatform;

    std::string defaultBoardExportPath;
    std::function<toolkit::Future<BoardExportResult>(BoardSessionPtr, BoardExportConfig)>
        exportBoard;
    std::function<toolkit::Future<BoardSessionSaveResult>(BoardSessionPtr, std::string title)>
        saveSession;
    std::function<toolkit::Future<BoardSessionLoadResult>(std::string path)> loadSession;
    std::function<toolkit::Future<RecentSessionsResult>()> recentSessions;

    // Whether the host gave the overlay window keyboard focus for typing.
    std::function<toolkit::Future<bool>()> requestTextInputFocus;

    // True only when asked for, not switched off, and the overlay can show straight and
    // premultiplied alpha; off by default.
    bool nativeCompositorInk = false;
    // The host's native ink layer: whether it could paint a frame's commands at all, a frame
    // offered to it, and emptying it (the tile cache first). False, a not-submitted result and
    // false while native compositor ink is off.
    std::function<bool(const BoardRenderCommandList& commands)> canNativeInkPaintFrame;
    std::function<toolkit::Future<NativeInkSubmitResult>(NativeInkFrame frame)>
        submitNativeInkFrame;
    std::function<toolkit::Future<bool>()> clearNativeInkFrame;

    // What the streams and callbacks above reach through without owning: the host services,
    // the coordinators and the engines built at start-up live as long as the bootstrap.
    std::vector<std::shared_ptr<const void>> keepAlive;

    // Records "app.start" with the storage policy version and the log profile.
    void recordAppStart(Instant now) const;
};

}  // namespace corvane
