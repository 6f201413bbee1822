/*
 * Holds one binding per hotkey field and converts the set to and from the settings file. The
 * numeric value of a Field indexes both the constant table kFields, which supplies names and
 * defaults, and bindings_, so the enum, the table and the list in copyWith() must keep one order.
 * Loading starts from the defaults, replaces what can be read and then migrates old defaults.
 * Changes are made on copies.
 */
#include "settings/HotkeySettings.h"

#include "settings/HotkeyBindingParser.h"
#include "settings/SettingsHash.h"

namespace corvane {
namespace {

using M = HotkeyModifier;

struct FieldInfo {
    std::string_view actionId;
    std::string_view servedAction;
    std::string_view fileKey;
    std::string_view defaultKey;
    // True gives control plus the key, false the bare key, as for Space.
    bool defaultControl;
};

constexpr std::array<FieldInfo, HotkeySettings::kFieldCount> kFields = {{
    {"boardToggle", "boardToggle", "board_toggle_hotkey", "H", true},
    {"menuToggle", "menuToggle", "menu_toggle_hotkey", "M", true},
    {"pointerToggle", "pointerToggle", "pointer_toggle_hotkey", "P", true},
    {"pen", "selectPen", "pen_hotkey", "1", true},
    {"highlighter", "selectHighlighter", "highlighter_hotkey", "2", true},
    {"line", "selectLine", "line_hotkey", "3", true},
    {"rectangle", "selectRectangle", "rectangle_hotkey", "4", true},
    {"ellipse", "selectEllipse", "ellipse_hotkey", "5", true},
    {"eraser", "selectEraser", "eraser_hotkey", "6", true},
    {"laser", "selectLaser", "laser_hotkey", "7", true},
    {"fadingInk", "selectFadingInk", "fading_ink_hotkey", "8", true},
    {"transparentBoard", "selectTransparentBoard", "transparent_board_hotkey", "T", true},
    {"whiteboard", "selectWhiteboard", "whiteboard_hotkey", "W", true},
    {"blackboard", "selectBlackboard", "blackboard_hotkey", "K", true},
    {"temporaryAnnotateHold", "temporaryAnnotate", "temporary_annotate_hold_hotkey", "Space",
     false},
    {"undo", "undo", "undo_hotkey", "Z", true},
    {"clear", "clear", "clear_hotkey", "0", true},
}};

// The index is not checked, so the field must be one of those that fields() lists.
const FieldInfo& info(HotkeySettings::Field field) {
    return kFields[static_cast<std::size_t>(field)];
}

// Accepts both file forms, a text such as "Ctrl+H" and a key-code object. A missing key, another
// JSON type or a failed parse gives this field's default and leaves the other fields unaffected.
HotkeyBinding readBinding(const nlohmann::ordered_json& map, HotkeySettings::Field field) {
    const auto found = map.find(info(field).fileKey);
    if (found != map.end()) {
        std::optional<HotkeyParseResult> parsed;
        if (found->is_string()) {
            parsed = HotkeyBindingParser::parseString(found->get_ref<const std::string&>());
        } else if (found->is_object()) {
            parsed = HotkeyBindingParser::parseTarnDto(*found);
        }
        if (parsed && parsed->binding()) {
            return *parsed->binding();
        }
    }
    return HotkeySettings::defaultBinding(field);
}

}  // namespace

// Fills every slot, which the unchecked indexing elsewhere relies on; the other methods here
// overwrite entries but do not add or remove them.
HotkeySettings::HotkeySettings() {
    bindings_.reserve(kFieldCount);
    for (const auto field : fields()) {
        bindings_.push_back(defaultBinding(field));
    }
}

std::array<HotkeySettings::Field, HotkeySettings::kFieldCount> HotkeySettings::fields() {
    // Relies on the enumerators running from 0 without gaps.
    std::array<Field, kFieldCount> all{};
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        all[i] = static_cast<Field>(i);
    }
    return all;
}

std::string_view HotkeySettings::actionId(Field field) {
    return info(field).actionId;
}
std::string_view HotkeySettings::servedActionName(Field field) {
    return info(field).servedAction;
}
std::string_view HotkeySettings::fileKey(Field field) {
    return info(field).fileKey;
}

HotkeyBinding HotkeySettings::defaultBinding(Field field) {
    const auto& entry = info(field);
    if (entry.defaultControl) {
        return HotkeyBinding(std::string(entry.defaultKey), {M::control});
    }
    return HotkeyBinding(std::string(entry.defaultKey));
}

const HotkeyBinding& HotkeySettings::binding(Field field) const {
    return bindings_[static_cast<std::size_t>(field)];
}

HotkeySettings HotkeySettings::with(Field field, HotkeyBinding binding) const {
    HotkeySettings copy = *this;
    copy.bindings_[static_cast<std::size_t>(field)] = std::move(binding);
    return copy;
}

HotkeySettings HotkeySettings::copyWith(const Changes& changes) const {
    // Pointers avoid copying the optionals. The position in this list decides which binding is
    // replaced, so a swapped pair would still compile but change the wrong hotkeys.
    const std::optional<HotkeyBinding>* given[kFieldCount] = {
        &changes.boardToggle, &changes.menuToggle,  &changes.pointerToggle,
        &changes.pen,         &changes.highlighter, &changes.line,
        &changes.rectangle,   &changes.ellipse,     &changes.eraser,
        &changes.laser,       &changes.fadingInk,   &changes.transparentBoard,
        &changes.whiteboard,  &changes.blackboard,  &changes.temporaryAnnotateHold,
        &changes.undo,        &changes.clear};
    HotkeySettings copy = *this;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (given[i]->has_value()) {
            copy.bindings_[i] = **given[i];
        }
    }
    return copy;
}

// The order of the fields becomes the order in which HotkeyConflictDetector reports conflicts, and
// the ids are those of actionId(), such as "pen", not the served names, such as "selectPen".
HotkeyActionMap HotkeySettings::asActionMap() const {
    HotkeyActionMap map;
    map.reserve(kFieldCount);
    for (const auto field : fields()) {
        map.emplace_back(std::string(actionId(field)), binding(field));
    }
    return map;
}

HotkeySettings HotkeySettings::fromJsonMap(const nlohmann::ordered_json& map) {
    HotkeySettings settings;
    // Anything but an object leaves all the defaults in place.
    if (map.is_object()) {
        for (const auto field : fields()) {
            settings.bindings_[static_cast<std::size_t>(field)] = readBinding(map, field);
        }
    }
    // Earlier versions shipped other defaults; users who never changed them get today's.
    auto& board = settings.bindings_[static_cast<std::size_t>(Field::boardToggle)];
    // Compared as bindings, so the text "ctrl+shift+b" and code 66 with both flags are migrated
    // alike. Each check looks only at its own field: Ctrl+Shift+B on another action stays. The
    // replacements here and below repeat the defaults in kFields, so a new default has to be
    // changed in both places.
    if (board == HotkeyBinding("B", {M::control, M::shift})) {
        board = HotkeyBinding("H", {M::control});
    }
    auto& pointer = settings.bindings_[static_cast<std::size_t>(Field::pointerToggle)];
    if (pointer == HotkeyBinding("P", {M::control, M::shift})) {
        pointer = HotkeyBinding("P", {M::control});
    }
    auto& hold = settings.bindings_[static_cast<std::size_t>(Field::temporaryAnnotateHold)];
    // This field has two older defaults to recognise, and both become the bare Space key.
    if (hold == HotkeyBinding("H", {M::control, M::shift}) ||
        hold == HotkeyBinding("Q", {M::control})) {
        hold = HotkeyBinding("Space");
    }
    return settings;
}

// Writes every field, defaults included, and always in the object form, so a binding read from
// text is saved as a key-code map. The keys come out in table order because ordered_json keeps
// insertion order.
nlohmann::ordered_json HotkeySettings::toJsonMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto field : fields()) {
        map[std::string(fileKey(field))] = binding(field).toTarnJsonMap();
    }
    return map;
}

// Adds the bindings in field order.
std::size_t HotkeySettings::hash() const {
    SettingsHash hash;
    for (const auto& binding : bindings_) {
        hash.add(binding);
    }
    return hash.value();
}

}  // namespace corvane
