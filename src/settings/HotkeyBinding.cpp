/*
 * Turns a shortcut's key text and modifiers into display text, a canonical key, a settings-file
 * map and a hash. The key stays stored as given, so comparing, hashing and formatting go through
 * upperKey(). Modifiers may be stored in any order; format() and canonicalKey() therefore walk
 * kAllHotkeyModifiers instead of the stored list, while equality and hash use a bit mask.
 * legacyKeyCode() and keyFromLegacyCode() translate between key texts and the numeric codes of the
 * file.
 */
#include "settings/HotkeyBinding.h"

#include <algorithm>

#include <QString>

#include "json/LenientJsonReader.h"

namespace corvane {
namespace {

std::string_view label(HotkeyModifier modifier, HotkeyPlatform platform) {
    switch (modifier) {
        case HotkeyModifier::control:
            return platform == HotkeyPlatform::macos ? "Control" : "Ctrl";
        case HotkeyModifier::shift:
            return "Shift";
        case HotkeyModifier::alt:
            return platform == HotkeyPlatform::macos ? "Option" : "Alt";
        case HotkeyModifier::meta:
            switch (platform) {
                case HotkeyPlatform::windows:
                    return "Win";
                case HotkeyPlatform::macos:
                    return "Command";
                case HotkeyPlatform::linux:
                    return "Super";
            }
    }
    return {};
}

// Keeps the first occurrence of each modifier, so shift, control, shift becomes shift, control.
// The linear search is cheap because the result can hold no more than the four enumerators.
std::vector<HotkeyModifier> distinct(auto begin, auto end) {
    std::vector<HotkeyModifier> result;
    for (auto it = begin; it != end; ++it) {
        if (std::find(result.begin(), result.end(), *it) == result.end()) {
            result.push_back(*it);
        }
    }
    return result;
}

// One bit per enumerator value: control 1, shift 2, alt 4, meta 8, so control with alt gives 5 in
// whichever order they are stored. Reordering the enum changes these bits and with them the
// hashes.
unsigned modifierMask(const std::vector<HotkeyModifier>& modifiers) {
    unsigned mask = 0;
    for (const auto modifier : modifiers) {
        mask |= 1u << static_cast<unsigned>(modifier);
    }
    return mask;
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string_view hotkeyModifierName(HotkeyModifier modifier) {
    switch (modifier) {
        case HotkeyModifier::control:
            return "control";
        case HotkeyModifier::shift:
            return "shift";
        case HotkeyModifier::alt:
            return "alt";
        case HotkeyModifier::meta:
            return "meta";
    }
    return {};
}

HotkeyBinding::HotkeyBinding(std::string key, std::initializer_list<HotkeyModifier> modifiers)
    : key_(std::move(key)), modifiers_(distinct(modifiers.begin(), modifiers.end())) {}

HotkeyBinding::HotkeyBinding(std::string key, const std::vector<HotkeyModifier>& modifiers)
    : key_(std::move(key)), modifiers_(distinct(modifiers.begin(), modifiers.end())) {}

bool HotkeyBinding::has(HotkeyModifier modifier) const {
    return std::find(modifiers_.begin(), modifiers_.end(), modifier) != modifiers_.end();
}

std::string HotkeyBinding::upperKey() const {
    // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
    // negative there and pass as ASCII. An empty key counts as ASCII and comes back empty.
    const bool ascii = std::all_of(key_.begin(), key_.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string upper = key_;
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return upper;
    }
    return toQString(key_).toUpper().toStdString();
}

std::string HotkeyBinding::format(HotkeyPlatform platform) const {
    std::string text;
    for (const auto modifier : kAllHotkeyModifiers) {
        if (has(modifier)) {
            text += label(modifier, platform);
            text += '+';
        }
    }
    return text + upperKey();
}

std::string HotkeyBinding::canonicalKey() const {
    std::string text;
    for (const auto modifier : kAllHotkeyModifiers) {
        if (has(modifier)) {
            // The separator goes only between names, while the colon below is added even without
            // modifiers, which gives ":SPACE" for a bare key.
            if (!text.empty()) {
                text += '|';
            }
            text += hotkeyModifierName(modifier);
        }
    }
    return text + ':' + upperKey();
}

std::optional<std::int64_t> HotkeyBinding::legacyKeyCode() const {
    // Counted in UTF-16 code units, as the key-code numbering is defined over them.
    const QString key = toQString(key_);
    // A lone "F" is settled here as the letter, 70, and does not reach the function-key branch.
    if (key.size() == 1) {
        return key.toUpper().at(0).unicode();
    }
    const std::string upper = upperKey();
    if (upper == "SPACE") {
        return 32;
    }
    // The size test comes first because front() must not be called on an empty string. "F5" gives
    // 111 + 5 = 116 and "F24" gives 135; "F25" is out of range and has no code.
    if (upper.size() > 1 && upper.front() == 'F') {
        const auto number = kSettingsFileReader.integerFromText(std::string_view(upper).substr(1));
        if (number && *number >= 1 && *number <= 24) {
            return 111 + *number;
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json HotkeyBinding::toTarnJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    const auto code = legacyKeyCode();
    map["key_code"] = code ? nlohmann::ordered_json(*code) : nlohmann::ordered_json(nullptr);
    map["requires_ctrl"] = control();
    map["requires_shift"] = shift();
    map["requires_alt"] = alt();
    // Left out when false; parseTarnDto takes a missing flag as not set, so the binding reads back
    // the same.
    if (meta()) {
        map["requires_meta"] = true;
    }
    return map;
}

std::optional<std::string> HotkeyBinding::keyFromLegacyCode(std::int64_t code) {
    if (code == 32) {
        return "Space";
    }
    // Digits and capital letters have the same numbers here as in ASCII, so the code itself is the
    // character: 72 gives "H".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        return std::string(1, static_cast<char>(code));
    }
    // Reverses the 111 offset of legacyKeyCode(): 116 gives "F5".
    if (code >= 112 && code <= 135) {
        return "F" + std::to_string(code - 111);
    }
    return std::nullopt;
}

// Built from the same two parts that operator== compares, so equal bindings hash alike; a change
// to one must be made in the other. Without modifiers the mask is 0 and the key's hash is returned
// unchanged.
std::size_t HotkeyBinding::hash() const {
    const std::size_t keyHash = std::hash<std::string>{}(upperKey());
    return keyHash ^ (std::size_t{modifierMask(modifiers_)} * 0x9E3779B97F4A7C15ull);
}

bool operator==(const HotkeyBinding& a, const HotkeyBinding& b) {
    return modifierMask(a.modifiers_) == modifierMask(b.modifiers_) && a.upperKey() == b.upperKey();
}

}  // namespace corvane
