#pragma once

#include <functional>
#include <memory>

#include "app/controllers/SettingsController.h"
#include "app/controllers/SettingsOperationResult.h"
#include "app/preferences/DrawingPreferencesPatch.h"
#include "diagnostics/DiagnosticLogger.h"
#include "environment/RuntimeStoragePaths.h"
#include "platform/HotkeyService.h"
#include "settings/HotkeySettings.h"
#include "storage/FileSystem.h"
#include "time/Clock.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The settings of the running application: built once at start-up by loading the settings file
// and registering its seventeen hotkeys with the host, then kept by the bootstrap, whose two
// save callbacks come from here. Every registration attempt, at start-up and later, is recorded
// as "hotkey.registration" (category hotkey): "action", "registered", "capability" and, after a
// failure, "failureCode"; info when registered, else a warning. The keys themselves are never
// recorded.
class RuntimeSettings {
  public:
    using SaveHotkeys = std::function<toolkit::Future<SettingsOperationResult>(HotkeySettings)>;
    using SaveDrawingPreferences =
        std::function<toolkit::Future<SettingsOperationResult>(DrawingPreferencesPatch)>;

    static constexpr const char* kRegistrationEvent = "hotkey.registration";

    // Loads "settings.json" in the settings folder of `paths` through `files` and registers
    // the hotkeys with `hotkeys`. Never fails: every failure is inside `initialResult`.
    static toolkit::Future<std::shared_ptr<const RuntimeSettings>> initialize(
        std::shared_ptr<DiagnosticLogger> logger, std::shared_ptr<HotkeyService> hotkeys,
        const RuntimeStoragePaths& paths, std::shared_ptr<FileSystem> files,
        Clock clock = systemClock());

    RuntimeSettings(SettingsOperationResult initialResult,
                    std::shared_ptr<SettingsController> controller);

    // The answer of the start-up load: the settings the page starts from.
    const SettingsOperationResult& initialResult() const { return initialResult_; }
    const std::shared_ptr<SettingsController>& controller() const { return controller_; }

    // Callbacks that forward to the controller (and keep it alive).
    SaveHotkeys saveHotkeys() const;
    SaveDrawingPreferences saveDrawingPreferences() const;

  private:
    SettingsOperationResult initialResult_;
    std::shared_ptr<SettingsController> controller_;
};

}  // namespace corvane
