#pragma once

#include <array>
#include <cstdint>

#include "host/keys/MacOSHotkeyService.h"
#include "host/linux/X11Keymap.h"

namespace corvane::host {

// Turns the X server's raw key presses and releases into the hotkey engine's key events. Raw
// events carry no modifier state, so it keeps which keys are down itself: a press or release of
// a modifier key becomes a modifier change, any other key a key-down or key-up with the
// modifiers held at that moment.
class X11KeyTranslator {
  public:
    // The server's key vector: bit k of byte k / 8 is set while X key code k is down.
    using KeyVector = std::array<std::uint8_t, 32>;
    static bool isDown(const KeyVector& keys, unsigned xKeycode) {
        return xKeycode < X11Keymap::kKeycodeCount &&
               (keys[xKeycode / 8] & (1U << (xKeycode % 8))) != 0;
    }

    // A new keyboard map (after a mapping change); the keys down stay down.
    void setKeymap(X11Keymap keymap) { keymap_ = std::move(keymap); }
    const X11Keymap& keymap() const { return keymap_; }
    // The keys down when watching (re)starts.
    void setKeysDown(const KeyVector& keys);

    ObservedKeyEvent translate(bool press, unsigned xKeycode, double timestamp);

  private:
    X11Keymap keymap_;
    std::array<bool, X11Keymap::kKeycodeCount> down_{};
};

}  // namespace corvane::host
