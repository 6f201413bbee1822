#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::host {

// Key codes on the key-event channel are the platform key codes of the ANSI keyboard (Space 49,
// A 0, F1 122); the App registers hotkeys with legacy (Windows virtual-key) codes.
inline constexpr std::int64_t kSpaceKeyCode = 49;
inline constexpr std::int64_t kSpaceLegacyKeyCode = 32;

// The platform key code of a legacy code: Space, the digits, the letters and F1 to F12 have one;
// every other code (F13 to F24, punctuation, anything out of range) has none and cannot be
// registered.
std::optional<std::int64_t> macOSKeyCodeForLegacyKeyCode(std::int64_t legacyKeyCode);

// The hold key's action: registered like a hotkey, handled apart from the sixteen below.
inline constexpr std::string_view kHoldKeyAction = "temporaryAnnotate";

// One of the sixteen actions that may be registered as product hotkeys ("boardToggle", ...,
// "clear"); the comparison is exact.
bool isProductHotkeyAction(std::string_view action);

}  // namespace corvane::host
