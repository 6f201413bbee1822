/*
 * Keeps the editing state behind the settings panel and runs its two saves, shortcuts and drawing
 * defaults. Typed shortcut text is parsed into state_: a usable binding updates the draft hotkeys,
 * an unusable one is recorded as an error that blocks saving. A save raises its flag, hands the
 * values to a function of the bootstrap and ends in a completion callback that lowers the flag and
 * sets a status. The callback first asks whether the page is still alive. Drawing defaults also
 * carry a revision, which tells whether they changed while a save was running.
 */
#include "ui/BoardSettingsActions.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "ui/BoardSettingsPanel.h"

namespace corvane {

namespace {

constexpr std::string_view kRegistrationUnconfirmed =
    "Shortcut registration could not be confirmed. Retry saving.";

// An id that belongs to no field gives no result, and updateShortcutBinding then keeps the typed
// text without touching the draft hotkeys.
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
    // A registration that reports no missing permission settles the answer, even if the
    // restoration reports one; the restoration counts only when there was no registration. With
    // neither, the answer is false.
    if (result.registration) {
        return result.registration->permissionRequired;
    }
    return result.restoration && result.restoration->permissionRequired;
}

// The save `step` asks for, or a failed future when the host cannot save or raises.
template <typename Step, typename Value>
toolkit::Future<SettingsOperationResult> askToSave(const Step& step, const Value& value,
                                                   toolkit::Executor& executor) {
    // An empty function and one that throws both end as a failed future, so the caller's
    // completion callback is the one place that handles failure and lowers the saving flag.
    try {
        if (step) {
            return step(value);
        }
        throw std::runtime_error("settings cannot be saved");
    } catch (...) {
        return toolkit::Future<SettingsOperationResult>::failed(std::current_exception(), executor);
    }
}

}  // namespace

BoardSettingsActions::BoardSettingsActions(std::shared_ptr<const AppBootstrap> bootstrap,
                                           toolkit::Executor& executor, Page page)
    : bootstrap_(std::move(bootstrap)), executor_(executor), page_(std::move(page)) {
    applyStartUpStatuses();
}

std::string BoardSettingsActions::shortcutFailureText(
    const SettingsOperationResult& result, const std::optional<HotkeySettings>& attempted) const {
    if (!result.hotkeysRegistered) {
        return std::string(kRegistrationUnconfirmed);
    }
    // Either side missing the permission is what stopped the save.
    if ((result.registration && result.registration->permissionRequired) ||
        (result.restoration && result.restoration->permissionRequired)) {
        return "Shortcuts were not saved. Input permission is required.";
    }
    if (result.failure == SettingsOperationFailure::loadFailed) {
        return "Settings could not be loaded. Defaults are configured; try saving shortcuts.";
    }
    // Which shortcut the host refused is what the presenter has to change.
    const std::string refused =
        result.registration ? BoardSettingsPanel::refusedShortcutsText(
                                  result.registration->failedActions, attempted, hotkeyPlatform())
                            : std::string();
    return "Shortcuts were not saved. Previous shortcuts restored." +
           (refused.empty() ? refused : " " + refused);
}

void BoardSettingsActions::applyStartUpStatuses() {
    const SettingsOperationResult& result = bootstrap_->initialSettings;
    const BoardSettings& settings = result.settings;
    // An index of zero or more without a preferred id means that no display is remembered by id
    // yet, so the hint asks for a save.
    if (!settings.preferredDisplayId() && settings.displayIndex() >= 0) {
        state_.drawingDefaultsStatus = "Choose a display and save defaults to remember it.";
    }
    state_.savedHotkeys = settings.hotkeys().snapshot();
    state_.shortcutsConfirmed = result.hotkeysRegistered;
    if (result.succeeded() && result.hotkeysRegistered) {
        if (permissionRequired(result)) {
            state_.shortcutStatus = "Input permission is required for global shortcuts.";
        }
    } else {
        // No save was asked for at start-up, so there are no attempted hotkeys and refused
        // shortcuts are named without their bindings.
        state_.shortcutStatus = shortcutFailureText(result, std::nullopt);
    }
}

void BoardSettingsActions::updateShortcutBinding(const std::string& actionId,
                                                 const std::string& text) {
    if (!page_.alive() || state_.savingShortcuts) {
        return;
    }
    const HotkeyParseResult parsed = HotkeyBindingParser::parseString(text);
    state_.shortcutStatus.reset();
    // The raw text is kept even when it does not parse, so a panel built anew can show what was
    // typed.
    state_.shortcutDrafts[actionId] = text;
    if (parsed.error()) {
        state_.shortcutParseErrors[actionId] = *parsed.error();
    } else if (!parsed.binding()->legacyKeyCode()) {
        // The parser takes any key, but the host registers only keys with a code, and the save
        // would refuse it later without saying which.
        state_.shortcutParseErrors[actionId] = HotkeyParseError::invalidKeyCode;
    } else {
        state_.shortcutParseErrors.erase(actionId);
        if (const auto field = fieldOfAction(actionId)) {
            // The first edit starts from the saved hotkeys and later ones build on the draft:
            // after pen and then line are changed, the draft holds both changes.
            state_.draftHotkeys =
                state_.draftHotkeys.value_or(state_.savedHotkeys).with(*field, *parsed.binding());
        }
    }
    page_.changed();
}

HotkeyConflictResult BoardSettingsActions::shownConflicts() const {
    HotkeyActionMap typed = shownHotkeys().asActionMap();
    std::erase_if(typed, [this](const auto& entry) {
        return state_.shortcutParseErrors.contains(entry.first);
    });
    return HotkeyConflictDetector::detect(typed, hotkeyPlatform());
}

bool BoardSettingsActions::canSaveShortcuts() const {
    return !state_.savingShortcuts && state_.shortcutParseErrors.empty() &&
           !shownConflicts().hasBlockingConflict();
}

void BoardSettingsActions::saveShortcuts() {
    if (!page_.alive() || !canSaveShortcuts()) {
        return;
    }
    // Held by value, since the callback may have to put it back as the draft.
    const HotkeySettings attempted = shownHotkeys().snapshot();
    state_.savingShortcuts = true;
    state_.shortcutStatus.reset();
    page_.changed();
    askToSave(bootstrap_->saveHotkeys, attempted, executor_)
        .whenComplete([this, alive = page_.alive,
                       attempted](const toolkit::Outcome<SettingsOperationResult>& outcome) {
            // The copied predicate is asked before any member is touched, because the page may be
            // gone when the answer comes.
            if (!alive()) {
                return;
            }
            state_.savingShortcuts = false;
            page_.changed();
            // Without an answer it is unknown what is registered: savedHotkeys stays, the draft
            // keeps the attempt and the shortcuts count as unconfirmed.
            if (!outcome.hasValue()) {
                state_.draftHotkeys = attempted;
                state_.shortcutsConfirmed = false;
                state_.shortcutStatus = std::string(kRegistrationUnconfirmed);
                return;
            }
            const SettingsOperationResult& result = outcome.value();
            // The hotkeys in force: after a failure, the previous ones.
            state_.savedHotkeys = result.settings.hotkeys().snapshot();
            state_.shortcutsConfirmed = result.hotkeysRegistered;
            // Saving and registering must both succeed; otherwise the attempt returns as the
            // draft, while savedHotkeys already holds what the result reported.
            if (!result.succeeded() || !result.hotkeysRegistered) {
                state_.draftHotkeys = attempted;
                state_.shortcutStatus = shortcutFailureText(result, attempted);
                return;
            }
            state_.draftHotkeys.reset();
            state_.shortcutDrafts.clear();
            state_.shortcutParseErrors.clear();
            // The panel compares this number with its own and, when they differ, replaces the
            // typed texts with the formatted bindings.
            ++state_.shortcutEditorRevision;
            state_.shortcutStatus =
                permissionRequired(result)
                    ? "Shortcuts saved. Input permission is required for global use."
                    : "Shortcuts saved.";
        });
}

DrawingPreferencesPatch BoardSettingsActions::currentDrawingDefaults(bool includeWidth) const {
    const DrawingState now = page_.drawingState();
    // Starts from the unsaved patch and applies the current fields. The width follows on request,
    // provided a tool is set, since a width is stored for a tool.
    DrawingPreferencesPatch patch = state_.pendingDrawingDefaults.copyWith(now.fields);
    if (includeWidth && now.fields.tool) {
        patch = patch.withWidth(*now.fields.tool, now.width);
    }
    return patch;
}

void BoardSettingsActions::noteDrawingDefaults(bool includeWidth) {
    state_.pendingDrawingDefaults = currentDrawingDefaults(includeWidth);
    ++state_.drawingDefaultsRevision;
    state_.drawingDefaultsStatus.reset();
}

void BoardSettingsActions::saveDrawingDefaults() {
    if (!page_.alive() || state_.savingDrawingDefaults) {
        return;
    }
    // Includes the width whatever changed last, so the save covers the current tool's thickness
    // too.
    const DrawingPreferencesPatch patch = currentDrawingDefaults(true);
    const std::int64_t revision = state_.drawingDefaultsRevision;
    state_.savingDrawingDefaults = true;
    state_.drawingDefaultsStatus.reset();
    page_.changed();
    askToSave(bootstrap_->saveDrawingPreferences, patch, executor_)
        .whenComplete([this, alive = page_.alive,
                       revision](const toolkit::Outcome<SettingsOperationResult>& outcome) {
            if (!alive()) {
                return;
            }
            state_.savingDrawingDefaults = false;
            page_.changed();
            if (!outcome.hasValue() || !outcome.value().succeeded()) {
                state_.drawingDefaultsStatus = "Drawing defaults could not be saved. Try again.";
                return;
            }
            // Equal revisions mean nothing was noted since the save began. If it began at 4 and
            // noteDrawingDefaults ran once, 5 meets 4, and the pending patch stays for the next
            // save.
            if (state_.drawingDefaultsRevision == revision) {
                state_.pendingDrawingDefaults = DrawingPreferencesPatch();
                state_.drawingDefaultsStatus = "Drawing defaults saved.";
            } else {
                state_.drawingDefaultsStatus = "Drawing defaults saved. New changes are not saved.";
            }
        });
}

void BoardSettingsActions::setRecordSystemAudio(bool value) {
    state_.recordSystemAudio = value;
    page_.changed();
}

void BoardSettingsActions::setRecordMicrophone(bool value) {
    state_.recordMicrophone = value;
    page_.changed();
}

}  // namespace corvane
