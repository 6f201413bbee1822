#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/keys/HotkeyModifiers.h"

namespace corvane::host {

// The keyboard map of the X session turned around for the hotkey engine: which platform key code
// each X key code stands for, and which X key codes make up each modifier. A plain value, built
// from what the server reports (and again after every mapping change).
class X11Keymap {
  public:
    static constexpr std::size_t kKeycodeCount = 256;
    using KeysymTable = std::array<std::uint32_t, kKeycodeCount>;
    using ModifierKeys = std::array<std::vector<std::uint8_t>, 8>;

    X11Keymap() = default;
    // `keysyms`: each X key code's keysym in the first group and level (0 for none);
    // `modifierKeys`: for each of the eight modifier bits (Shift, Lock, Control, Mod1 to Mod5),
    // the key codes on it.
    X11Keymap(const KeysymTable& keysyms, const ModifierKeys& modifierKeys);

    // The platform key code of an X key code. A key by its symbol first, so that a hotkey on "A"
    // follows the key labelled A in any Latin layout; a key whose symbol is not Latin (a Cyrillic
    // layout) by its place on the keyboard. Keys known neither way get codes of their own from
    // kUnknownKeyBase up, which match no binding.
    std::int64_t keyCode(unsigned xKeycode) const;
    // Every X key code that gives `keyCode`.
    std::vector<unsigned> xKeycodes(std::int64_t keyCode) const;

    // Whether the key is on any of the eight modifiers (locks included): such keys change the
    // modifier state and are never hotkeys themselves.
    bool isModifierKey(unsigned xKeycode) const;
    // The hotkey modifiers held while exactly the keys in `down` are down (control = Control,
    // shift = Shift, alt = Mod1, meta = Mod4; the locks and the other modifiers count for nothing).
    HotkeyModifiers modifiersHeld(const std::array<bool, kKeycodeCount>& down) const;

    // The core modifier mask of a hotkey's modifiers, and the masks of the locks that a grab
    // must allow for (Caps Lock and the modifier that Num_Lock is on).
    unsigned modifierMask(HotkeyModifiers modifiers) const;
    unsigned lockMasks() const { return capsLockMask_ | numLockMask_; }
    unsigned numLockMask() const { return numLockMask_; }

    static constexpr std::int64_t kUnknownKeyBase = 0x8000;

  private:
    std::array<std::int64_t, kKeycodeCount> keyCodes_{};
    std::array<std::uint8_t, kKeycodeCount> modifierBits_{};
    unsigned capsLockMask_ = 0;
    unsigned numLockMask_ = 0;
};

}  // namespace corvane::host
