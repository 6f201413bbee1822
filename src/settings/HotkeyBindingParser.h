#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "settings/HotkeyBinding.h"

namespace corvane {

enum class HotkeyParseError { empty, missingKey, multipleKeys, invalidKeyCode };

// "empty", "missingKey", "multipleKeys" or "invalidKeyCode".
std::string_view hotkeyParseErrorName(HotkeyParseError error);

// A parsed binding or the reason there is none; exactly one of the two is present.
class HotkeyParseResult {
  public:
    static HotkeyParseResult success(HotkeyBinding binding) {
        return HotkeyParseResult(std::move(binding), std::nullopt);
    }
    static HotkeyParseResult failure(HotkeyParseError error) {
        return HotkeyParseResult(std::nullopt, error);
    }

    const std::optional<HotkeyBinding>& binding() const { return binding_; }
    const std::optional<HotkeyParseError>& error() const { return error_; }

  private:
    HotkeyParseResult(std::optional<HotkeyBinding> binding, std::optional<HotkeyParseError> error)
        : binding_(std::move(binding)), error_(error) {}

    std::optional<HotkeyBinding> binding_;
    std::optional<HotkeyParseError> error_;
};

// The two ways a binding is read: text typed into the shortcut editor, and the legacy key-code
// map of the settings file. Plain functions without state.
class HotkeyBindingParser {
  public:
    // Pieces between "+" signs, trimmed, empty ones dropped; "ctrl"/"control", "shift",
    // "alt"/"option" and "meta"/"cmd"/"command"/"win"/"super" (any case) are modifiers, in the
    // order of first appearance; the one other piece is the key, upper-cased. Any key text is
    // accepted, also one without a legacy key code.
    static HotkeyParseResult parseString(std::string_view text);
    // "key_code" read as an integer (numbers truncated, numeric texts parsed), mapped through
    // the legacy key-code table; the "requires_*" flags set by true or a text "true" in any case.
    static HotkeyParseResult parseTarnDto(const nlohmann::ordered_json& map);
};

}  // namespace corvane
