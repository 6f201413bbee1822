#pragma once

#include "platform/HotkeyService.h"

namespace corvane {

// The application's own words for the global hotkeys, so that the user interface does not
// depend on the bridge. Same seventeen actions in the same order; temporaryAnnotate is the hold
// key.
enum class AppHotkeyAction {
    boardToggle,
    menuToggle,
    pointerToggle,
    temporaryAnnotate,
    selectPen,
    selectHighlighter,
    selectLine,
    selectRectangle,
    selectEllipse,
    selectEraser,
    selectLaser,
    selectFadingInk,
    selectTransparentBoard,
    selectWhiteboard,
    selectBlackboard,
    undo,
    clear,
};

enum class AppHotkeyPhase { down, up, cancelled };

// One hotkey or hold-key event as the board page handles it: once, then dropped.
struct AppHotkeyEvent {
    AppHotkeyAction action = AppHotkeyAction::boardToggle;
    AppHotkeyPhase phase = AppHotkeyPhase::down;

    // The action of the same name and the same phase; total.
    static AppHotkeyEvent fromPlatform(const HotkeyEvent& event);

    bool operator==(const AppHotkeyEvent&) const = default;
};

}  // namespace corvane
