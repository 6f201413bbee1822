#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/controllers/HotkeySettingsRegistrationResult.h"
#include "app/controllers/SerialChain.h"
#include "app/controllers/SettingsOperationResult.h"
#include "app/preferences/DrawingPreferencesPatch.h"
#include "diagnostics/DiagnosticLogger.h"
#include "settings/BoardSettings.h"
#include "time/Clock.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Task.h"
#include "workflow/SettingsStore.h"

namespace corvane {

// Owns the settings in force while the application runs and keeps the host's hotkeys in step
// with them. `load` runs once at start-up; the board page then saves edited hotkeys and drawing
// defaults. Operations run one after another in call order on the controller's own queue, a
// failed one not holding up the next; none ever fails its future: every failure is inside the
// answer, and each is also recorded as the warning "settings.operation_failed" with its "code".
//
// What stays true:
// - the settings in force change only when a save was written, or at the end of the load;
// - after a refused registration or a failed write, the hotkeys in force before are registered
//   again (the answer's `restoration`);
// - a drawing-defaults save never asks the host for anything and writes the hotkeys the user
//   configured last, even when other ones are in force (as after a load whose hotkeys were
//   refused);
// - top-level entries of the settings file that this version does not know survive every save.
// UI thread only.
class SettingsController : public std::enable_shared_from_this<SettingsController> {
  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    static constexpr const char* kOperationFailedEvent = "settings.operation_failed";

    using RegisterHotkeys =
        std::function<toolkit::Future<HotkeySettingsRegistrationResult>(HotkeySettings)>;

    struct Collaborators {
        std::shared_ptr<SettingsStore> store;
        // The host registration of all seventeen hotkeys (a registrar's registerCoreHotkeys).
        RegisterHotkeys registerHotkeys;
        // Whose reserved combinations the conflict check knows; the editor's platform.
        HotkeyPlatform platform = kRunningHotkeyPlatform;
        std::shared_ptr<DiagnosticLogger> logger;
        Clock clock = systemClock();
    };

    static std::shared_ptr<SettingsController> create(Collaborators collaborators);
    SettingsController(Token, Collaborators collaborators);
    SettingsController(const SettingsController&) = delete;
    SettingsController& operator=(const SettingsController&) = delete;

    // Reads the settings file and registers its hotkeys. A file that cannot be read leaves the
    // defaults in force (loadFailed once their hotkeys are registered); hotkeys the host refuses
    // or that are invalid leave the defaults' hotkeys in force with the rest of the file.
    toolkit::Future<SettingsOperationResult> load();
    // Registers `hotkeys` when they differ from those in force (or none are registered), then
    // writes them with the settings in force. `hotkeys` is copied now; the rest is read when
    // the save runs.
    toolkit::Future<SettingsOperationResult> saveHotkeys(const HotkeySettings& hotkeys);
    // Applies the patch to the settings in force when the save runs and writes the result.
    toolkit::Future<SettingsOperationResult> saveDrawingPreferences(DrawingPreferencesPatch patch);

    // A copy of the settings in force.
    BoardSettings settings() const;

  private:
    using Registration = HotkeySettingsRegistrationResult;

    toolkit::Task<SettingsOperationResult> runLoad();
    toolkit::Task<SettingsOperationResult> runSave(BoardSettings next,
                                                   bool preserveConfiguredHotkeys);
    toolkit::Task<SettingsOperationResult> runSaveDrawingPreferences(DrawingPreferencesPatch patch);
    toolkit::Task<Registration> registerHotkeys(HotkeySettings hotkeys);
    toolkit::Task<Registration> restore();

    // Runs `work` on the queue; should it raise after all, the answer is `fallback`.
    toolkit::Future<SettingsOperationResult> enqueue(
        std::function<toolkit::Task<SettingsOperationResult>()> work,
        SettingsOperationFailure fallback);
    bool valid(const HotkeySettings& hotkeys) const;
    SettingsOperationResult answer(std::optional<SettingsOperationFailure> failure,
                                   std::optional<Registration> registration = std::nullopt,
                                   std::optional<Registration> restoration = std::nullopt) const;
    void recordFailure(std::string_view code) const noexcept;

    Collaborators collaborators_;
    BoardSettings current_;
    // What the file should hold: the hotkeys the user configured last.
    HotkeySettings configuredHotkeys_;
    // The file's top-level entries this version does not know, kept for every write.
    std::shared_ptr<const nlohmann::ordered_json> extraSettingsKeys_;
    SerialChain queue_;
    bool initialized_ = false;
    bool hotkeysRegistered_ = false;
    std::optional<Registration> lastRegistration_;
};

}  // namespace corvane
