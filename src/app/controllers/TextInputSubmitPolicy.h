#pragma once

#include <cstdint>
#include <functional>

namespace corvane {

// A key event as the inline text field sees it, reduced to what decides submitting; the view
// translates its toolkit's event into this.
struct TextInputKeyEvent {
    enum class Phase : std::uint8_t { down, repeat, up };
    enum class Key : std::uint8_t { enter, numpadEnter, escape, other };

    Phase phase;
    Key key;
    bool shiftHeld;
};

enum class KeyEventResult : std::uint8_t { handled, ignored };

// Which key ends inline text editing.
class TextInputSubmitPolicy {
  public:
    using KeyHandler = std::function<KeyEventResult(const TextInputKeyEvent&)>;

    TextInputSubmitPolicy() = delete;

    // A handler that calls `finish` and consumes the key for a key-down of Enter or keypad
    // Enter without Shift, and of Escape with or without it; everything else (key up, repeats,
    // Shift+Enter) goes on to the field, so Shift+Enter inserts a line break.
    static KeyHandler submitOnEnter(std::function<void()> finish);
};

}  // namespace corvane
