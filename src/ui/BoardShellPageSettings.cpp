// The settings panel's two saves (the shortcut editor and the drawing defaults) and its
// recording switches.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "settings/HotkeyConflictDetector.h"
#include "ui/BoardSettingsPanel.h"
#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

std::optional<HotkeySettings::Field> fieldOfAction(std::string_view actionId) {
    for (const HotkeySettings::Field field : HotkeySettings::fields()) {
        if (HotkeySettings::actionId(field) == actionId) {
            return field;
        }
    }
    return std::nullopt;
}

// The registration's word on permission, or else the restoration's.
bool permissionRequired(const SettingsOperationResult& result) {
    if (result.registration) {
        return result.registration->permissionRequired;
    }
    return result.restoration && result.restoration->permissionRequired;
}

}  // namespace

std::string BoardShellPage::shortcutFailureText(
    const SettingsOperationResult& result, const std::optional<HotkeySettings>& attempted) const {
    if (!result.hotkeysRegistered) {
        return "Shortcut registration could not be confirmed. Retry saving.";
    }
    if (result.registration && result.registration->permissionRequired) {
        return "Shortcuts were not saved. Input permission is required.";
    }
    if (!result.restoration || !result.restoration->permissionRequired) {
        if (result.failure == SettingsOperationFailure::loadFailed) {
            return "Settings could not be loaded. Defaults are configured; try saving shortcuts.";
        }
        // Which shortcut the host refused is what the presenter has to change.
        const std::string refused = result.registration ? BoardSettingsPanel::refusedShortcutsText(
                                                              result.registration->failedActions,
                                                              attempted, hotkeyPlatform())
                                                        : std::string();
        return "Shortcuts were not saved. Previous shortcuts restored." +
               (refused.empty() ? refused : " " + refused);
    }
    return "Shortcuts were not saved. Input permission is required.";
}

void BoardShellPage::applyStartUpSettingsStatuses() {
    const SettingsOperationResult& result = bootstrap_->initialSettings;
    const BoardSettings& settings = result.settings;
    if (!settings.preferredDisplayId() && settings.displayIndex() >= 0) {
        settingsEdit_.drawingDefaultsStatus = "Choose a display and save defaults to remember it.";
    }
    settingsEdit_.savedHotkeys = settings.hotkeys().snapshot();
    settingsEdit_.shortcutsConfirmed = result.hotkeysRegistered;
    if (result.succeeded() && result.hotkeysRegistered) {
        if (permissionRequired(result)) {
            settingsEdit_.shortcutStatus = "Input permission is required for global shortcuts.";
        }
    } else {
        settingsEdit_.shortcutStatus = shortcutFailureText(result, std::nullopt);
    }
}

void BoardShellPage::updateShortcutBinding(const std::string& actionId, const std::string& text) {
    if (!mounted() || settingsEdit_.savingShortcuts) {
        return;
    }
    const HotkeyParseResult parsed = HotkeyBindingParser::parseString(text);
    settingsEdit_.shortcutStatus.reset();
    settingsEdit_.shortcutDrafts[actionId] = text;
    if (parsed.error()) {
        settingsEdit_.shortcutParseErrors[actionId] = *parsed.error();
    } else if (!parsed.binding()->legacyKeyCode()) {
        // The parser takes any key, but the host registers only keys with a code, and the save
        // would refuse it later without saying which.
        settingsEdit_.shortcutParseErrors[actionId] = HotkeyParseError::invalidKeyCode;
    } else {
        settingsEdit_.shortcutParseErrors.erase(actionId);
        if (const auto field = fieldOfAction(actionId)) {
            settingsEdit_.draftHotkeys =
                settingsEdit_.draftHotkeys.value_or(settingsEdit_.savedHotkeys)
                    .with(*field, *parsed.binding());
        }
    }
    requestRebuild();
}

bool BoardShellPage::canSaveShortcuts() const {
    return !settingsEdit_.savingShortcuts && settingsEdit_.shortcutParseErrors.empty() &&
           !HotkeyConflictDetector::detect(shownHotkeys().asActionMap(), hotkeyPlatform())
                .hasBlockingConflict();
}

void BoardShellPage::saveShortcutSettings() {
    if (!mounted() || !canSaveShortcuts()) {
        return;
    }
    const HotkeySettings attempted = shownHotkeys().snapshot();
    settingsEdit_.savingShortcuts = true;
    settingsEdit_.shortcutStatus.reset();
    requestRebuild();
    toolkit::Future<SettingsOperationResult> saved = [&] {
        try {
            if (bootstrap_->saveHotkeys) {
                return bootstrap_->saveHotkeys(attempted);
            }
            throw std::runtime_error("settings cannot be saved");
        } catch (...) {
            return toolkit::Future<SettingsOperationResult>::failed(std::current_exception(),
                                                                    executor_);
        }
    }();
    saved.whenComplete([this, weak = std::weak_ptr<BoardShellPage*>(life_),
                        attempted](const toolkit::Outcome<SettingsOperationResult>& outcome) {
        if (weak.expired()) {
            return;
        }
        settingsEdit_.savingShortcuts = false;
        requestRebuild();
        if (!outcome.hasValue()) {
            settingsEdit_.draftHotkeys = attempted;
            settingsEdit_.shortcutsConfirmed = false;
            settingsEdit_.shortcutStatus =
                "Shortcut registration could not be confirmed. Retry saving.";
            return;
        }
        const SettingsOperationResult& result = outcome.value();
        // The hotkeys in force: after a failure, the previous ones.
        settingsEdit_.savedHotkeys = result.settings.hotkeys().snapshot();
        settingsEdit_.shortcutsConfirmed = result.hotkeysRegistered;
        if (!result.succeeded() || !result.hotkeysRegistered) {
            settingsEdit_.draftHotkeys = attempted;
            settingsEdit_.shortcutStatus = shortcutFailureText(result, attempted);
            return;
        }
        settingsEdit_.draftHotkeys.reset();
        settingsEdit_.shortcutDrafts.clear();
        settingsEdit_.shortcutParseErrors.clear();
        ++settingsEdit_.shortcutEditorRevision;
        settingsEdit_.shortcutStatus =
            permissionRequired(result)
                ? "Shortcuts saved. Input permission is required for global use."
                : "Shortcuts saved.";
    });
}

DrawingPreferencesPatch BoardShellPage::currentDrawingDefaults(bool includeWidth) const {
    DrawingPreferencesPatch::Fields changes{
        .tool = session()->currentTool(),
        .background = session()->backgroundMode(),
        .inkColor = toolStyle_->argbColor(),
        .brushPresetId = brushPresets_.selectedPresetId(),
    };
    if (displays_.selectedId()) {
        changes.preferredDisplayId = displays_.selectedId();
        const auto found = std::find_if(
            displays_.loaded().begin(), displays_.loaded().end(),
            [&](const OverlayDisplayInfo& d) { return d.id == *displays_.selectedId(); });
        if (found != displays_.loaded().end()) {
            changes.displayIndex = static_cast<std::int64_t>(found - displays_.loaded().begin());
        }
    }
    DrawingPreferencesPatch patch = settingsEdit_.pendingDrawingDefaults.copyWith(changes);
    if (includeWidth) {
        patch = patch.withWidth(session()->currentTool(), toolStyle_->thickness());
    }
    return patch;
}

void BoardShellPage::noteDrawingDefaults(bool includeWidth) {
    settingsEdit_.pendingDrawingDefaults = currentDrawingDefaults(includeWidth);
    ++settingsEdit_.drawingDefaultsRevision;
    settingsEdit_.drawingDefaultsStatus.reset();
}

void BoardShellPage::saveDrawingDefaults() {
    if (!mounted() || settingsEdit_.savingDrawingDefaults) {
        return;
    }
    const DrawingPreferencesPatch patch = currentDrawingDefaults(true);
    const std::int64_t revision = settingsEdit_.drawingDefaultsRevision;
    settingsEdit_.savingDrawingDefaults = true;
    settingsEdit_.drawingDefaultsStatus.reset();
    requestRebuild();
    toolkit::Future<SettingsOperationResult> saved = [&] {
        try {
            if (bootstrap_->saveDrawingPreferences) {
                return bootstrap_->saveDrawingPreferences(patch);
            }
            throw std::runtime_error("settings cannot be saved");
        } catch (...) {
            return toolkit::Future<SettingsOperationResult>::failed(std::current_exception(),
                                                                    executor_);
        }
    }();
    saved.whenComplete([this, weak = std::weak_ptr<BoardShellPage*>(life_),
                        revision](const toolkit::Outcome<SettingsOperationResult>& outcome) {
        if (weak.expired()) {
            return;
        }
        settingsEdit_.savingDrawingDefaults = false;
        requestRebuild();
        if (!outcome.hasValue() || !outcome.value().succeeded()) {
            settingsEdit_.drawingDefaultsStatus = "Drawing defaults could not be saved. Try again.";
            return;
        }
        if (settingsEdit_.drawingDefaultsRevision == revision) {
            settingsEdit_.pendingDrawingDefaults = DrawingPreferencesPatch();
            settingsEdit_.drawingDefaultsStatus = "Drawing defaults saved.";
        } else {
            settingsEdit_.drawingDefaultsStatus =
                "Drawing defaults saved. New changes are not saved.";
        }
    });
}

void BoardShellPage::setRecordSystemAudio(bool value) {
    settingsEdit_.recordSystemAudio = value;
    requestRebuild();
}

void BoardShellPage::setRecordMicrophone(bool value) {
    settingsEdit_.recordMicrophone = value;
    requestRebuild();
}

}  // namespace corvane
