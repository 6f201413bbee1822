/*
 * Loads the settings, registers their hotkeys with the host and saves changes, one operation at a
 * time through `queue_`. Each operation answers with a snapshot of the settings, whether hotkeys
 * are registered, and any failure. Saves are refused until a load has run, even a failed one.
 * `current_` holds the settings in force, while `configuredHotkeys_` holds the file's hotkeys; the
 * two differ when a load's hotkeys were turned down. After a refused registration, or a failed
 * write that followed a new one, `restore` registers the hotkeys of `current_` again.
 */
#include "app/controllers/SettingsController.h"

#include <exception>
#include <string>
#include <utility>

#include "settings/HotkeyConflictDetector.h"

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

// A copy as the settings file would give it back, hotkeys excepted: those are copied as they
// are, since reading them back would move bindings that were defaults of earlier versions.
BoardSettings snapshotOf(const BoardSettings& settings) {
    return BoardSettings::fromJsonMap(settings.toJsonMap())
        .copyWith({.hotkeys = settings.hotkeys().snapshot()});
}

// What a registration that raised counts as: every action refused, in declaration order.
HotkeySettingsRegistrationResult everyActionFailed() {
    return {{kAllHotkeyActions.begin(), kAllHotkeyActions.end()}, false};
}

}  // namespace

// The operations call `shared_from_this`, which needs an instance owned by a `shared_ptr`.
std::shared_ptr<SettingsController> SettingsController::create(Collaborators collaborators) {
    return std::make_shared<SettingsController>(Token{}, std::move(collaborators));
}

SettingsController::SettingsController(Token, Collaborators collaborators)
    : collaborators_(std::move(collaborators)) {}

BoardSettings SettingsController::settings() const {
    return snapshotOf(current_);
}

toolkit::Future<SettingsOperationResult> SettingsController::load() {
    return enqueue([this] { return runLoad(); }, SettingsOperationFailure::loadFailed);
}

toolkit::Future<SettingsOperationResult> SettingsController::saveHotkeys(
    const HotkeySettings& hotkeys) {
    // The hotkeys are copied at the call, but `current_` is read only when the step runs. A
    // preference change queued earlier is therefore part of the settings these hotkeys are laid
    // over.
    return enqueue(
        [this, hotkeys = hotkeys.snapshot()] {
            return runSave(snapshotOf(current_.copyWith({.hotkeys = hotkeys})), false);
        },
        SettingsOperationFailure::saveFailed);
}

toolkit::Future<SettingsOperationResult> SettingsController::saveDrawingPreferences(
    DrawingPreferencesPatch patch) {
    return enqueue([this, patch = std::move(patch)] { return runSaveDrawingPreferences(patch); },
                   SettingsOperationFailure::saveFailed);
}

toolkit::Future<SettingsOperationResult> SettingsController::enqueue(
    std::function<toolkit::Task<SettingsOperationResult>()> work,
    SettingsOperationFailure fallback) {
    // The work captures a bare `this`; holding `self` beside it keeps the controller alive while
    // the request waits in the queue.
    auto self = shared_from_this();
    // An error that escapes the work becomes an ordinary answer carrying `fallback`, so callers
    // need not handle a failed future for it.
    return queue_.enqueue([self, work = std::move(work)] { return work().future(); })
        .recover([self, fallback](const std::exception_ptr&) {
            self->recordFailure(settingsOperationFailureName(fallback));
            return self->answer(fallback);
        });
}

// Step numbers follow the order the load is described in the header.
toolkit::Task<SettingsOperationResult> SettingsController::runLoad() {
    const auto self = shared_from_this();
    std::optional<SettingsLoadResult> read;
    try {
        read.emplace(co_await collaborators_.store->load());
    } catch (...) {
        // A store that raised has read nothing usable either.
    }
    const bool loadFailed = !read || read->status == SettingsLoadStatus::failure;
    // After a failed read the settings in force stand in, so their hotkeys are still registered
    // below.
    const BoardSettings loaded = loadFailed ? current_ : snapshotOf(read->settings);
    // Set after a failed read too, so that the user can still save.
    initialized_ = true;
    if (loadFailed) {
        recordFailure(settingsOperationFailureName(SettingsOperationFailure::loadFailed));
    } else {
        // Kept before the hotkeys are checked or registered. If the host refuses them, a later
        // drawing-preferences save still writes the file's own hotkeys back instead of the ones in
        // force.
        extraSettingsKeys_ = loaded.sharedExtras();
        configuredHotkeys_ = loaded.hotkeys().snapshot();
    }

    // Invalid hotkeys are not sent to the host; `registration` then stays empty, which the next
    // check treats like a refusal.
    const bool hotkeysValid = valid(loaded.hotkeys());
    std::optional<Registration> registration;
    if (hotkeysValid) {
        registration = co_await registerHotkeys(loaded.hotkeys());
    }
    if (!registration || !registration->succeeded()) {
        const auto failure = hotkeysValid ? SettingsOperationFailure::registrationFailed
                                          : SettingsOperationFailure::invalidHotkeys;
        recordFailure(settingsOperationFailureName(failure));
        // The rest of the file still counts; only its hotkeys give way to those in force.
        if (!loadFailed) {
            current_ = loaded.copyWith({.hotkeys = current_.hotkeys()});
        }
        // Needed on both paths: a refused attempt may have disturbed the host's registrations, and
        // with invalid hotkeys nothing has been registered by this load yet.
        const Registration restoration = co_await restore();
        co_return answer(failure, registration, restoration);
    }
    current_ = loaded;
    hotkeysRegistered_ = true;
    lastRegistration_ = registration;
    // A failed read is still reported when registration worked, so an answer can hold both
    // `loadFailed` and registered hotkeys.
    co_return answer(
        loadFailed ? std::optional(SettingsOperationFailure::loadFailed) : std::nullopt,
        registration);
}

toolkit::Task<SettingsOperationResult> SettingsController::runSaveDrawingPreferences(
    DrawingPreferencesPatch patch) {
    const auto self = shared_from_this();
    if (!initialized_) {
        co_return answer(SettingsOperationFailure::notInitialized);
    }
    // Applied to `current_` as it is when this step runs, so two queued patches to different
    // fields both take effect.
    const std::optional<BoardSettings> patched = patch.applyTo(current_);
    if (!patched) {
        recordFailure(settingsOperationFailureName(SettingsOperationFailure::invalidSettings));
        co_return answer(SettingsOperationFailure::invalidSettings);
    }
    co_return co_await runSave(snapshotOf(*patched), true);
}

// With `preserveConfiguredHotkeys` true, as for drawing preferences, nothing is registered and the
// file keeps `configuredHotkeys_`. With false, the hotkeys in `next` are registered if needed and
// then written.
toolkit::Task<SettingsOperationResult> SettingsController::runSave(BoardSettings next,
                                                                   bool preserveConfiguredHotkeys) {
    const auto self = shared_from_this();
    if (!initialized_) {
        co_return answer(SettingsOperationFailure::notInitialized);
    }

    // The settings in force, the unknown entries of the file, then the new settings: later
    // entries win, and unknown keys come back as the extras of the merged value.
    Json merged = current_.toJsonMap();
    // For example, `{a:1}` in force, an extra `{x:9}` and a new `{a:2}` merge to `{a:2, x:9}`.
    if (extraSettingsKeys_) {
        for (const auto& [key, value] : extraSettingsKeys_->items()) {
            merged[key] = value;
        }
    }
    const Json nextMap = next.toJsonMap();
    for (const auto& [key, value] : nextMap.items()) {
        merged[key] = value;
    }
    const BoardSettings settings =
        BoardSettings::fromJsonMap(merged).copyWith({.hotkeys = next.hotkeys()});

    // When the configured hotkeys are preserved, two sets must pass: those in force and those
    // about to be written.
    if (!valid(settings.hotkeys()) || (preserveConfiguredHotkeys && !valid(configuredHotkeys_))) {
        recordFailure(settingsOperationFailureName(SettingsOperationFailure::invalidHotkeys));
        co_return answer(SettingsOperationFailure::invalidHotkeys);
    }

    // Saving the same hotkeys again while they are registered only writes the file.
    const bool registrationNeeded =
        !preserveConfiguredHotkeys &&
        (!hotkeysRegistered_ || settings.hotkeys() != current_.hotkeys());
    // If no registration is needed, the last successful one is reported. `hotkeysRegistered_` is
    // set together with it, so the check below passes for unchanged hotkeys.
    std::optional<Registration> registration = lastRegistration_;
    if (registrationNeeded) {
        registration = co_await registerHotkeys(settings.hotkeys());
    }
    if (!preserveConfiguredHotkeys && (!registration || !registration->succeeded())) {
        recordFailure(settingsOperationFailureName(SettingsOperationFailure::registrationFailed));
        const Registration restoration = co_await restore();
        co_return answer(SettingsOperationFailure::registrationFailed, registration, restoration);
    }

    // Only the written copy gets the file's hotkeys; `settings` keeps those in force and becomes
    // `current_` after the write.
    const BoardSettings written =
        preserveConfiguredHotkeys ? settings.copyWith({.hotkeys = configuredHotkeys_}) : settings;
    bool saved = false;
    try {
        const SettingsSaveResult result = co_await collaborators_.store->save(written);
        saved = result.status == SettingsSaveStatus::saved;
    } catch (...) {
        // A store that raised has written nothing we can count on.
    }
    // The fields change only once the store has confirmed the write, so a failed save leaves
    // `current_` as the value to go back to.
    if (saved) {
        current_ = settings;
        extraSettingsKeys_ = settings.sharedExtras();
        if (!preserveConfiguredHotkeys) {
            hotkeysRegistered_ = true;
            lastRegistration_ = registration;
            configuredHotkeys_ = settings.hotkeys().snapshot();
        }
        co_return answer(std::nullopt, registration);
    }
    recordFailure(settingsOperationFailureName(SettingsOperationFailure::saveFailed));
    std::optional<Registration> restoration;
    // The host now holds hotkeys that were not saved, so the earlier ones are put back. Without a
    // new registration there is nothing to undo.
    if (registrationNeeded) {
        restoration = co_await restore();
    }
    co_return answer(SettingsOperationFailure::saveFailed, registration, restoration);
}

// Brings the host back to the hotkeys of `current_`. If that fails, `hotkeysRegistered_` goes
// false, which makes the next hotkey save register again even when the hotkeys are unchanged.
toolkit::Task<SettingsController::Registration> SettingsController::restore() {
    const auto self = shared_from_this();
    const Registration restoration = co_await registerHotkeys(current_.hotkeys());
    hotkeysRegistered_ = restoration.succeeded();
    if (hotkeysRegistered_) {
        lastRegistration_ = restoration;
    } else {
        recordFailure("nativeRestoreFailed");
    }
    co_return restoration;
}

toolkit::Task<SettingsController::Registration> SettingsController::registerHotkeys(
    HotkeySettings hotkeys) {
    const auto self = shared_from_this();
    try {
        // A registration that raises falls through to a result refusing every action, so callers
        // have only a result to test.
        co_return co_await collaborators_.registerHotkeys(hotkeys.snapshot());
    } catch (...) {
    }
    recordFailure("registrationUnexpected");
    co_return everyActionFailed();
}

// Every binding needs a legacy key code, and the set must have no blocking conflict on this
// platform; conflicts of a lesser kind are let through.
bool SettingsController::valid(const HotkeySettings& hotkeys) const {
    for (const HotkeySettings::Field field : HotkeySettings::fields()) {
        if (!hotkeys.binding(field).legacyKeyCode()) {
            return false;
        }
    }
    return !HotkeyConflictDetector::detect(hotkeys.asActionMap(), collaborators_.platform)
                .hasBlockingConflict();
}

SettingsOperationResult SettingsController::answer(std::optional<SettingsOperationFailure> failure,
                                                   std::optional<Registration> registration,
                                                   std::optional<Registration> restoration) const {
    // `settings()` makes a copy, so later operations do not alter an answer already given.
    return {settings(), hotkeysRegistered_, failure, std::move(registration),
            std::move(restoration)};
}

void SettingsController::recordFailure(std::string_view code) const noexcept {
    if (!collaborators_.logger) {
        return;
    }
    // The method is `noexcept`, so an exception from the clock, the logger or an allocation would
    // end the program if it left this block.
    try {
        DiagnosticProperties properties;
        properties.emplace("code", std::string(code));
        collaborators_.logger->record(DiagnosticEvent(
            DiagnosticCategory::settings, kOperationFailedEvent, DiagnosticSeverity::warning,
            collaborators_.clock(), std::move(properties)));
    } catch (...) {
        // Recording must never turn a settings answer into an error.
    }
}

}  // namespace corvane
