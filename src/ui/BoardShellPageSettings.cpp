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
        drawingDefaultsStatus_ = "Choose a display and save defaults to remember it.";
    }
    savedHotkeys_ = settings.hotkeys().snapshot();
    shortcutsConfirmed_ = result.hotkeysRegistered;
    if (result.succeeded() && result.hotkeysRegistered) {
        if (permissionRequired(result)) {
            shortcutStatus_ = "Input permission is required for global shortcuts.";
        }
    } else {
        shortcutStatus_ = shortcutFailureText(result, std::nullopt);
    }
}

void BoardShellPage::updateShortcutBinding(const std::string& actionId, const std::string& text) {
    if (!mounted() || savingShortcuts_) {
        return;
    }
    const HotkeyParseResult parsed = HotkeyBindingParser::parseString(text);
    shortcutStatus_.reset();
    shortcutDrafts_[actionId] = text;
    if (parsed.error()) {
        shortcutParseErrors_[actionId] = *parsed.error();
    } else if (!parsed.binding()->legacyKeyCode()) {
        // The parser takes any key, but the host registers only keys with a code, and the save
        // would refuse it later without saying which.
        shortcutParseErrors_[actionId] = HotkeyParseError::invalidKeyCode;
    } else {
        shortcutParseErrors_.erase(actionId);
        if (const auto field = fieldOfAction(actionId)) {
            draftHotkeys_ = draftHotkeys_.value_or(savedHotkeys_).with(*field, *parsed.binding());
        }
    }
    requestRebuild();
}

bool BoardShellPage::canSaveShortcuts() const {
    return !savingShortcuts_ && shortcutParseErrors_.empty() &&
           !HotkeyConflictDetector::detect(shownHotkeys().asActionMap(), hotkeyPlatform())
                .hasBlockingConflict();
}

void BoardShellPage::saveShortcutSettings() {
    if (!mounted() || !canSaveShortcuts()) {
        return;
    }
    const HotkeySettings attempted = shownHotkeys().snapshot();
    savingShortcuts_ = true;
    shortcutStatus_.reset();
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
        savingShortcuts_ = false;
        requestRebuild();
        if (!outcome.hasValue()) {
            draftHotkeys_ = attempted;
            shortcutsConfirmed_ = false;
            shortcutStatus_ = "Shortcut registration could not be confirmed. Retry saving.";
            return;
        }
        const SettingsOperationResult& result = outcome.value();
        // The hotkeys in force: after a failure, the previous ones.
        savedHotkeys_ = result.settings.hotkeys().snapshot();
        shortcutsConfirmed_ = result.hotkeysRegistered;
        if (!result.succeeded() || !result.hotkeysRegistered) {
            draftHotkeys_ = attempted;
            shortcutStatus_ = shortcutFailureText(result, attempted);
            return;
        }
        draftHotkeys_.reset();
        shortcutDrafts_.clear();
        shortcutParseErrors_.clear();
        ++shortcutEditorRevision_;
        shortcutStatus_ = permissionRequired(result)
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
    DrawingPreferencesPatch patch = pendingDrawingDefaults_.copyWith(changes);
    if (includeWidth) {
        patch = patch.withWidth(session()->currentTool(), toolStyle_->thickness());
    }
    return patch;
}

void BoardShellPage::noteDrawingDefaults(bool includeWidth) {
    pendingDrawingDefaults_ = currentDrawingDefaults(includeWidth);
    ++drawingDefaultsRevision_;
    drawingDefaultsStatus_.reset();
}

void BoardShellPage::saveDrawingDefaults() {
    if (!mounted() || savingDrawingDefaults_) {
        return;
    }
    const DrawingPreferencesPatch patch = currentDrawingDefaults(true);
    const std::int64_t revision = drawingDefaultsRevision_;
    savingDrawingDefaults_ = true;
    drawingDefaultsStatus_.reset();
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
        savingDrawingDefaults_ = false;
        requestRebuild();
        if (!outcome.hasValue() || !outcome.value().succeeded()) {
            drawingDefaultsStatus_ = "Drawing defaults could not be saved. Try again.";
            return;
        }
        if (drawingDefaultsRevision_ == revision) {
            pendingDrawingDefaults_ = DrawingPreferencesPatch();
            drawingDefaultsStatus_ = "Drawing defaults saved.";
        } else {
            drawingDefaultsStatus_ = "Drawing defaults saved. New changes are not saved.";
        }
    });
}

void BoardShellPage::setRecordSystemAudio(bool value) {
    recordSystemAudio_ = value;
    requestRebuild();
}

void BoardShellPage::setRecordMicrophone(bool value) {
    recordMicrophone_ = value;
    requestRebuild();
}

}  // namespace corvane
