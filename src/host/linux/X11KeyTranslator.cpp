/*
 * Keeps a table of held keys, seeded from a snapshot and updated as events arrive, and asks the
 * keymap which modifiers that table amounts to.
 */
#include "host/linux/X11KeyTranslator.h"

namespace corvane::host {

void X11KeyTranslator::setKeysDown(const KeyVector& keys) {
    for (unsigned xKeycode = 0; xKeycode < X11Keymap::kKeycodeCount; ++xKeycode) {
        down_[xKeycode] = isDown(keys, xKeycode);
    }
}

ObservedKeyEvent X11KeyTranslator::translate(bool press, unsigned xKeycode, double timestamp) {
    if (xKeycode < X11Keymap::kKeycodeCount) {
        down_[xKeycode] = press;
    }
    // Read after the table is updated, so a Shift press already reports shift as held.
    const HotkeyModifiers modifiers = keymap_.modifiersHeld(down_);
    KeyEventType type = press ? KeyEventType::keyDown : KeyEventType::keyUp;
    if (keymap_.isModifierKey(xKeycode)) {
        type = KeyEventType::flagsChanged;
    }
    return ObservedKeyEvent{
        type, keymap_.keyCode(xKeycode), modifiers, modifierFlags(modifiers), timestamp, false};
}

}  // namespace corvane::host
