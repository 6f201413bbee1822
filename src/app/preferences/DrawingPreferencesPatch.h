#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/BoardState.h"
#include "settings/BoardSettings.h"
#include "tools/ToolKind.h"

namespace corvane {

// The drawing defaults the board page wants remembered: any of ten fields, each absent unless
// set. An immutable value; the settings controller saves the settings it patches.
class DrawingPreferencesPatch {
  public:
    struct Fields {
        std::optional<ToolKind> tool{};
        std::optional<BoardBackgroundMode> background{};
        std::optional<std::int64_t> inkColor{};  // ARGB, 0..0xFFFFFFFF
        std::optional<double> penThickness{};
        std::optional<double> highlighterThickness{};
        std::optional<double> shapeThickness{};
        std::optional<double> eraserRadius{};
        std::optional<std::string> brushPresetId{};
        std::optional<std::string> preferredDisplayId{};
        std::optional<std::int64_t> displayIndex{};  // -1 for none

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    // The empty patch: it changes nothing.
    DrawingPreferencesPatch() = default;
    explicit DrawingPreferencesPatch(Fields fields) : fields_(std::move(fields)) {}

    const Fields& fields() const { return fields_; }

    // The fields given replace this patch's; the others stay, so a field once set stays set.
    DrawingPreferencesPatch copyWith(const Fields& changes) const;
    // `width` in the field that holds the tool's width; the laser has none and changes nothing.
    DrawingPreferencesPatch withWidth(ToolKind tool, double width) const;

    // The settings with every present field applied, or none when any present field is unusable:
    // a width that is not finite and above 0, a colour outside 0..0xFFFFFFFF, a display index
    // below -1, a blank display id, or a preset id that the settings' catalog lacks. A tool
    // without a legacy code (arrow, text, markers) keeps the settings' legacy code.
    std::optional<BoardSettings> applyTo(const BoardSettings& settings) const;

    friend bool operator==(const DrawingPreferencesPatch&,
                           const DrawingPreferencesPatch&) = default;

  private:
    Fields fields_;
};

}  // namespace corvane
