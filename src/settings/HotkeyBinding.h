#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane {

// In display order, which is also the order of canonical keys and of the settings reader.
enum class HotkeyModifier { control, shift, alt, meta };

inline constexpr std::array<HotkeyModifier, 4> kAllHotkeyModifiers = {
    HotkeyModifier::control, HotkeyModifier::shift, HotkeyModifier::alt, HotkeyModifier::meta};

// "control", "shift", "alt" or "meta".
std::string_view hotkeyModifierName(HotkeyModifier modifier);

// Selects the modifier labels of the display text and the reserved combinations.
enum class HotkeyPlatform { windows, macos, linux };

// The platform this program runs on: whose modifier names the shortcut editor shows and whose
// reserved combinations it flags. Only the defaults of the values that carry a platform read it,
// so that a test can hand in any other.
inline constexpr HotkeyPlatform kRunningHotkeyPlatform = HotkeyPlatform::linux;

// One global keyboard shortcut: a key text and a set of modifiers. An immutable value; two
// bindings are equal when their keys match without regard to case and their modifier sets hold
// the same members in any order.
class HotkeyBinding {
  public:
    // The key is kept exactly as given ("Space", "SPACE", "F5"); repeated modifiers collapse and
    // the others keep the order given.
    HotkeyBinding(std::string key, std::initializer_list<HotkeyModifier> modifiers = {});
    HotkeyBinding(std::string key, const std::vector<HotkeyModifier>& modifiers);

    const std::string& key() const { return key_; }
    const std::vector<HotkeyModifier>& modifiers() const { return modifiers_; }
    bool has(HotkeyModifier modifier) const;
    bool control() const { return has(HotkeyModifier::control); }
    bool shift() const { return has(HotkeyModifier::shift); }
    bool alt() const { return has(HotkeyModifier::alt); }
    bool meta() const { return has(HotkeyModifier::meta); }

    // The key in upper case (Unicode case mapping, so "ß" gives "SS").
    std::string upperKey() const;

    // The text the shortcut editor shows: the platform's modifier labels in display order, then
    // the upper-cased key, joined by "+" ("Control+Shift+K", "SPACE", "Alt+Win+F5").
    std::string format(HotkeyPlatform platform) const;
    // The modifier names in display order joined by "|", ":", the upper-cased key
    // ("control|shift:K", ":SPACE"). Equal bindings have equal canonical keys.
    std::string canonicalKey() const;
    // Windows virtual-key numbering: a one-character key gives the code unit of its upper-case
    // form ("a" 65, "," 44), "SPACE" 32, F1 to F24 112 to 135; other keys have none.
    std::optional<std::int64_t> legacyKeyCode() const;
    // The map the settings file holds: "key_code" (null without a code), "requires_ctrl",
    // "requires_shift", "requires_alt", and "requires_meta" only when true.
    nlohmann::ordered_json toTarnJsonMap() const;

    // The key that a legacy key code read from the settings file stands for: 32 "Space", 48 to
    // 57 the digit, 65 to 90 the capital letter, 112 to 135 "F1" to "F24"; others none.
    static std::optional<std::string> keyFromLegacyCode(std::int64_t code);

    std::size_t hash() const;
    friend bool operator==(const HotkeyBinding& a, const HotkeyBinding& b);

  private:
    std::string key_;
    std::vector<HotkeyModifier> modifiers_;
};

}  // namespace corvane

template <>
struct std::hash<corvane::HotkeyBinding> {
    std::size_t operator()(const corvane::HotkeyBinding& binding) const { return binding.hash(); }
};
