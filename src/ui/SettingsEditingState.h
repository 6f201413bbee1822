#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/preferences/DrawingPreferencesPatch.h"
#include "settings/HotkeyBindingParser.h"
#include "settings/HotkeySettings.h"

namespace corvane {

// What the settings panel edits and has not saved yet, with the status of the last save: the
// shortcut editor, the drawing defaults and the recording's audio sources.
struct SettingsEditingState {
    // The shortcut editor: the saved hotkeys, the draft while one differs, the text typed per
    // action and what of it does not parse.
    HotkeySettings savedHotkeys;
    std::optional<HotkeySettings> draftHotkeys;
    std::map<std::string, std::string> shortcutDrafts;
    std::map<std::string, HotkeyParseError> shortcutParseErrors;
    bool savingShortcuts = false;
    bool shortcutsConfirmed = false;
    std::optional<std::string> shortcutStatus;
    // Counts the edits, so the editor's fields know when to read the draft again.
    std::int64_t shortcutEditorRevision = 0;

    // The drawing defaults: the changes not yet saved, counted so that a save answers only for
    // the changes it saved.
    DrawingPreferencesPatch pendingDrawingDefaults;
    std::int64_t drawingDefaultsRevision = 0;
    bool savingDrawingDefaults = false;
    std::optional<std::string> drawingDefaultsStatus;

    bool recordSystemAudio = false;
    bool recordMicrophone = false;
};

}  // namespace corvane
