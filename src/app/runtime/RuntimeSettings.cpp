/*
 * Builds the settings of the process from three linked parts: a store over the settings file, a
 * registrar that passes hotkeys to the host, and a controller that uses both. Loading through the
 * controller yields the object that holds the first result, and the save callbacks later go to the
 * same controller, so start-up and later saves share one store and one registrar.
 */
#include "app/runtime/RuntimeSettings.h"

#include <string>
#include <utility>

#include "app/controllers/HotkeySettingsRegistrar.h"
#include "workflow/FileBoardSettingsStore.h"

namespace corvane {

namespace {

// Severity and "failureCode" are judged separately: the first follows the registrar's accepted
// test, the second whether the result carries a failure.
void recordRegistration(DiagnosticLogger& logger, Instant now, HotkeyAction action,
                        const PlatformCallResult<HotkeyRegistrationResult>& result) {
    const bool registered = HotkeySettingsRegistrar::accepted(result);
    DiagnosticProperties properties;
    properties.emplace("action", std::string(hotkeyActionName(action)));
    properties.emplace("registered", registered);
    properties.emplace("capability", std::string(capabilityStateName(result.capability())));
    if (result.failure()) {
        properties.emplace("failureCode",
                           std::string(nativeFailureCodeName(result.failure()->code)));
    }
    logger.record(
        DiagnosticEvent(DiagnosticCategory::hotkey, RuntimeSettings::kRegistrationEvent,
                        registered ? DiagnosticSeverity::info : DiagnosticSeverity::warning, now,
                        std::move(properties)));
}

// The store over the settings file, keeping the file system it works through alive.
std::shared_ptr<SettingsStore> settingsStore(const RuntimeStoragePaths& paths,
                                             std::shared_ptr<FileSystem> files,
                                             std::shared_ptr<DiagnosticLogger> logger,
                                             Clock clock) {
    // The file system is declared before the store, so the store is destroyed first, while the
    // file system it refers to still exists.
    struct Holder {
        std::shared_ptr<FileSystem> files;
        FileBoardSettingsStore store;
    };
    // Taken before `files` is moved into the holder, because the braces are evaluated left to
    // right and `files` is already null when the store is built. The move leaves the object at its
    // address, so the reference stays valid.
    FileSystem& fileSystem = *files;
    auto holder = std::make_shared<Holder>(
        Holder{std::move(files), FileBoardSettingsStore(paths.settingsFile(), std::move(logger),
                                                        std::move(clock), fileSystem)});
    // The returned pointer shows the store but shares ownership of the whole holder, so the last
    // copy releases both.
    return std::shared_ptr<SettingsStore>(holder, &holder->store);
}

}  // namespace

toolkit::Future<std::shared_ptr<const RuntimeSettings>> RuntimeSettings::initialize(
    std::shared_ptr<DiagnosticLogger> logger, std::shared_ptr<HotkeyService> hotkeys,
    const RuntimeStoragePaths& paths, std::shared_ptr<FileSystem> files, Clock clock) {
    auto registrar = HotkeySettingsRegistrar::create(
        std::move(hotkeys),
        [logger, clock](HotkeyAction action, const HotkeyBinding&,
                        const PlatformCallResult<HotkeyRegistrationResult>& result) {
            // Without a logger the hotkeys are still registered, only not recorded.
            if (logger) {
                recordRegistration(*logger, clock(), action, result);
            }
        });
    auto controller = SettingsController::create(
        {.store = settingsStore(paths, std::move(files), logger, clock),
         .registerHotkeys =
             [registrar](HotkeySettings settings) {
                 return registrar->registerCoreHotkeys(std::move(settings));
             },
         .logger = logger,
         .clock = clock});
    // The callback holds the controller until the load settles, then hands it to the settings
    // object; the local pointer is gone by then.
    return controller->load().then([controller](const SettingsOperationResult& initial) {
        return std::make_shared<const RuntimeSettings>(initial, controller);
    });
}

RuntimeSettings::RuntimeSettings(SettingsOperationResult initialResult,
                                 std::shared_ptr<SettingsController> controller)
    : initialResult_(std::move(initialResult)), controller_(std::move(controller)) {}

RuntimeSettings::SaveHotkeys RuntimeSettings::saveHotkeys() const {
    // Captures the controller and not `this`, so the callback still works after the settings
    // object is destroyed.
    return [controller = controller_](HotkeySettings hotkeys) {
        return controller->saveHotkeys(hotkeys);
    };
}

RuntimeSettings::SaveDrawingPreferences RuntimeSettings::saveDrawingPreferences() const {
    return [controller = controller_](DrawingPreferencesPatch patch) {
        return controller->saveDrawingPreferences(std::move(patch));
    };
}

}  // namespace corvane
