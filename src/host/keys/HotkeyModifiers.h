#pragma once

#include <cstdint>

namespace corvane::host {

// The four modifiers a hotkey names. Lock keys (Caps Lock, Num Lock) are never part of it.
struct HotkeyModifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const HotkeyModifiers&) const = default;
};

// The bits of the modifier flags that key events carry on the channel; the App compares
// registrations, not flags, so these only have to be the same for the same modifiers.
inline constexpr std::int64_t kShiftFlag = std::int64_t{1} << 17;
inline constexpr std::int64_t kControlFlag = std::int64_t{1} << 18;
inline constexpr std::int64_t kAltFlag = std::int64_t{1} << 19;
inline constexpr std::int64_t kMetaFlag = std::int64_t{1} << 20;

constexpr std::int64_t modifierFlags(HotkeyModifiers modifiers) {
    return (modifiers.shift ? kShiftFlag : 0) | (modifiers.control ? kControlFlag : 0) |
           (modifiers.alt ? kAltFlag : 0) | (modifiers.meta ? kMetaFlag : 0);
}

}  // namespace corvane::host
