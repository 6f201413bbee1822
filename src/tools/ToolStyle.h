#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tools/BrushKind.h"

namespace corvane {

class BrushPreset;

// The drawing parameters in force when an item was made: colour, thickness, opacity and the
// brush parameters taken from a brush preset, so that an item keeps the brush it was drawn with.
// Immutable and without value equality: items made with the same style share one
// `std::shared_ptr<const ToolStyle>`.
class ToolStyle {
  public:
    // The twelve fields in their order. The defaults are the default style, used wherever a
    // style is missing.
    struct Fields {
        std::int64_t argbColor = 0xFFFF2D2D;  // 32-bit ARGB, alpha in the top byte
        double thickness = 4.0;               // stroke width, or outline of shapes and markers
        double opacity = 1.0;                 // 0.0..1.0
        std::optional<std::string> brushPresetId{};  // the preset the style came from
        BrushKind brushKind = BrushKind::pressurePen;
        double startTaper = 0.0;
        double endTaper = 0.0;
        double velocityOpacity = 0.0;
        double footprintAspectRatio = 1.0;
        double rotationDegrees = 0.0;  // degrees
        double hardness = 1.0;
        double grain = 0.0;
    };

    // The only fields `copyWith` can replace; what is not given is carried over.
    struct Changes {
        std::optional<std::int64_t> argbColor{};
        std::optional<double> opacity{};
        std::optional<double> thickness{};
    };

    explicit ToolStyle(Fields fields) : fields_(std::move(fields)) {}

    static std::shared_ptr<const ToolStyle> create(Fields fields);
    // One shared default style object.
    static const std::shared_ptr<const ToolStyle>& defaultStyle();

    // A style with the given colour; thickness as given, else twice the preset's maximum radius;
    // the preset's opacity, id, kind and brush parameters.
    static std::shared_ptr<const ToolStyle> fromBrushPreset(
        std::int64_t argbColor, const BrushPreset& preset,
        std::optional<double> thickness = std::nullopt);

    // Always a new style object, even when nothing is given.
    std::shared_ptr<const ToolStyle> copyWith(const Changes& changes) const;

    const Fields& fields() const { return fields_; }
    std::int64_t argbColor() const { return fields_.argbColor; }
    double thickness() const { return fields_.thickness; }
    double opacity() const { return fields_.opacity; }
    const std::optional<std::string>& brushPresetId() const { return fields_.brushPresetId; }
    BrushKind brushKind() const { return fields_.brushKind; }
    double startTaper() const { return fields_.startTaper; }
    double endTaper() const { return fields_.endTaper; }
    double velocityOpacity() const { return fields_.velocityOpacity; }
    double footprintAspectRatio() const { return fields_.footprintAspectRatio; }
    double rotationDegrees() const { return fields_.rotationDegrees; }
    double hardness() const { return fields_.hardness; }
    double grain() const { return fields_.grain; }

  private:
    Fields fields_;
};

}  // namespace corvane
