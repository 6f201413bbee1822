#pragma once

#include <cstdint>

namespace corvane {

// The seventeen hotkey actions, in the order and with the names the host's hotkey service uses;
// temporaryAnnotate is the hold key, the others are the product hotkeys.
enum class AppHotkeyAction : std::uint8_t {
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

enum class AppHotkeyPhase : std::uint8_t { down, up, cancelled };

// One global hotkey or hold-key event as the board page handles it.
struct AppHotkeyEvent {
    AppHotkeyAction action;
    AppHotkeyPhase phase;
};

}  // namespace corvane
