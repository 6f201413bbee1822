#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/preferences/DrawingPreferencesPatch.h"
#include "app/runtime/AppBootstrap.h"
#include "settings/HotkeyConflictDetector.h"
#include "settings/HotkeySettings.h"
#include "toolkit/async/Executor.h"
#include "ui/SettingsEditingState.h"

namespace corvane {

// What the settings panel edits and saves: the shortcut editor and its save, the drawing
// defaults and their save, and the recording's audio sources. Each save runs one at a time and
// leaves a status line; a save that fails keeps what was asked for, so it can be tried again.
class BoardSettingsActions {
  public:
    // The board's drawing state the defaults remember: the fields of the tool, background,
    // colour, brush preset and display, and the current tool's width.
    struct DrawingState {
        DrawingPreferencesPatch::Fields fields;
        double width = 0.0;
    };

    // What it reads of the board page and tells it.
    struct Page {
        std::function<DrawingState()> drawingState;
        // What the panel shows changed.
        std::function<void()> changed;
        // False once the page is being torn down; late answers change nothing then.
        std::function<bool()> alive;
    };

    // Starts from the settings the application started with and their statuses. `executor` must
    // outlive it.
    BoardSettingsActions(std::shared_ptr<const AppBootstrap> bootstrap, toolkit::Executor& executor,
                         Page page);

    const SettingsEditingState& state() const { return state_; }
    // Whose modifier names the shortcut editor shows and whose reserved combinations it flags.
    HotkeyPlatform hotkeyPlatform() const { return bootstrap_->hotkeyPlatform; }
    // The hotkeys the editor shows: the draft, else the saved ones.
    const HotkeySettings& shownHotkeys() const {
        return state_.draftHotkeys ? *state_.draftHotkeys : state_.savedHotkeys;
    }
    // The conflicts among the shown hotkeys. An action whose typed text is no usable shortcut
    // takes no part: its draft binding is no longer what its field says.
    HotkeyConflictResult shownConflicts() const;
    // Not while saving, with a parse error or with two actions on one combination.
    bool canSaveShortcuts() const;
    // The shortcut status after a save or start-up that did not register the hotkeys. It names
    // the shortcuts the host refused, with their bindings when `attempted` (what a save asked
    // for) is given.
    std::string shortcutFailureText(const SettingsOperationResult& result,
                                    const std::optional<HotkeySettings>& attempted) const;

    // The text typed for the shortcut of `actionId`; ignored while the shortcuts are saved.
    void updateShortcutBinding(const std::string& actionId, const std::string& text);
    void saveShortcuts();
    // The drawing state changed: the defaults to save follow it, with the width when it is
    // what changed.
    void noteDrawingDefaults(bool includeWidth);
    void saveDrawingDefaults();
    void setRecordSystemAudio(bool value);
    void setRecordMicrophone(bool value);

  private:
    void applyStartUpStatuses();
    DrawingPreferencesPatch currentDrawingDefaults(bool includeWidth) const;

    std::shared_ptr<const AppBootstrap> bootstrap_;
    toolkit::Executor& executor_;
    Page page_;
    SettingsEditingState state_;
};

}  // namespace corvane
