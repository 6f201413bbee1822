#pragma once

#include <cstdint>

namespace corvane {

struct HotkeyEvent;

// The seventeen hotkey actions, in the order and with the names the host's hotkey service uses;
// temporaryAnnotate is the hold key, the others are the product hotkeys. The application keeps
// words of its own so that the user interface does not depend on the bridge.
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

// One global hotkey or hold-key event as the board page handles it: once, then dropped.
struct AppHotkeyEvent {
    AppHotkeyAction action = AppHotkeyAction::boardToggle;
    AppHotkeyPhase phase = AppHotkeyPhase::down;

    // The action of the same name and the same phase; total.
    static AppHotkeyEvent fromPlatform(const HotkeyEvent& event);

    bool operator==(const AppHotkeyEvent&) const = default;
};

}  // namespace corvane
