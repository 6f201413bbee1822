#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/HotkeyBinding.h"
#include "settings/HotkeyConflictDetector.h"

namespace corvane {

// The seventeen global hotkeys. An immutable value that compares binding by binding.
class HotkeySettings {
  public:
    // The bindings in their fixed order; the field name is the action id.
    enum class Field {
        boardToggle,
        menuToggle,
        pointerToggle,
        pen,
        highlighter,
        line,
        rectangle,
        ellipse,
        eraser,
        laser,
        fadingInk,
        transparentBoard,
        whiteboard,
        blackboard,
        temporaryAnnotateHold,
        undo,
        clear,
    };
    static constexpr std::size_t kFieldCount = 17;

    // Only the bindings given are replaced.
    struct Changes {
        std::optional<HotkeyBinding> boardToggle{};
        std::optional<HotkeyBinding> menuToggle{};
        std::optional<HotkeyBinding> pointerToggle{};
        std::optional<HotkeyBinding> pen{};
        std::optional<HotkeyBinding> highlighter{};
        std::optional<HotkeyBinding> line{};
        std::optional<HotkeyBinding> rectangle{};
        std::optional<HotkeyBinding> ellipse{};
        std::optional<HotkeyBinding> eraser{};
        std::optional<HotkeyBinding> laser{};
        std::optional<HotkeyBinding> fadingInk{};
        std::optional<HotkeyBinding> transparentBoard{};
        std::optional<HotkeyBinding> whiteboard{};
        std::optional<HotkeyBinding> blackboard{};
        std::optional<HotkeyBinding> temporaryAnnotateHold{};
        std::optional<HotkeyBinding> undo{};
        std::optional<HotkeyBinding> clear{};
    };

    // The default bindings: control with H, M, P, 1 to 8, T, W, K, Z and 0, and "Space" alone
    // for the hold key.
    HotkeySettings();

    static std::array<Field, kFieldCount> fields();
    // The field name, such as "boardToggle"; what the conflict detection and the editor show.
    static std::string_view actionId(Field field);
    // The hotkey action the runtime registers the binding for, such as "selectPen".
    static std::string_view servedActionName(Field field);
    // The top-level key of the settings file, such as "board_toggle_hotkey".
    static std::string_view fileKey(Field field);
    static HotkeyBinding defaultBinding(Field field);

    const HotkeyBinding& binding(Field field) const;
    const HotkeyBinding& boardToggle() const { return binding(Field::boardToggle); }
    const HotkeyBinding& menuToggle() const { return binding(Field::menuToggle); }
    const HotkeyBinding& pointerToggle() const { return binding(Field::pointerToggle); }
    const HotkeyBinding& pen() const { return binding(Field::pen); }
    const HotkeyBinding& highlighter() const { return binding(Field::highlighter); }
    const HotkeyBinding& line() const { return binding(Field::line); }
    const HotkeyBinding& rectangle() const { return binding(Field::rectangle); }
    const HotkeyBinding& ellipse() const { return binding(Field::ellipse); }
    const HotkeyBinding& eraser() const { return binding(Field::eraser); }
    const HotkeyBinding& laser() const { return binding(Field::laser); }
    const HotkeyBinding& fadingInk() const { return binding(Field::fadingInk); }
    const HotkeyBinding& transparentBoard() const { return binding(Field::transparentBoard); }
    const HotkeyBinding& whiteboard() const { return binding(Field::whiteboard); }
    const HotkeyBinding& blackboard() const { return binding(Field::blackboard); }
    const HotkeyBinding& temporaryAnnotateHold() const {
        return binding(Field::temporaryAnnotateHold);
    }
    const HotkeyBinding& undo() const { return binding(Field::undo); }
    const HotkeyBinding& clear() const { return binding(Field::clear); }

    HotkeySettings copyWith(const Changes& changes) const;
    HotkeySettings with(Field field, HotkeyBinding binding) const;
    // An independent copy, equal to this one, with every modifier order kept.
    HotkeySettings snapshot() const { return *this; }
    // Action id to binding, the seventeen entries in field order.
    HotkeyActionMap asActionMap() const;

    // Reads the seventeen hotkey keys of the settings file's top-level object: a text is parsed
    // as typed text, an object as a legacy key-code map; anything unreadable gives the action's
    // default. Then bindings that were defaults of earlier versions are moved to today's.
    static HotkeySettings fromJsonMap(const nlohmann::ordered_json& map);
    // The seventeen legacy key-code maps under their file keys, in field order.
    nlohmann::ordered_json toJsonMap() const;

    std::size_t hash() const;
    friend bool operator==(const HotkeySettings&, const HotkeySettings&) = default;

  private:
    std::vector<HotkeyBinding> bindings_;  // kFieldCount, in field order
};

}  // namespace corvane

template <>
struct std::hash<corvane::HotkeySettings> {
    std::size_t operator()(const corvane::HotkeySettings& settings) const {
        return settings.hash();
    }
};
