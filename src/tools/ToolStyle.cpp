/*
 * Makes the shared, immutable drawing styles: the default, one taken from a brush preset, and
 * altered copies, all through create.
 */
#include "tools/ToolStyle.h"

#include "tools/BrushPreset.h"

namespace corvane {

std::shared_ptr<const ToolStyle> ToolStyle::create(Fields fields) {
    return std::make_shared<const ToolStyle>(std::move(fields));
}

const std::shared_ptr<const ToolStyle>& ToolStyle::defaultStyle() {
    static const std::shared_ptr<const ToolStyle> style = create(Fields{});
    return style;
}

std::shared_ptr<const ToolStyle> ToolStyle::fromBrushPreset(std::int64_t argbColor,
                                                            const BrushPreset& preset,
                                                            std::optional<double> thickness) {
    // Thickness is a full width and the preset holds radii: the built-in marker's 14.0 gives 28.0.
    // A given thickness is used as it is, even 0.0. Minimum radius, smoothing, resampling and the
    // pressure curve are not carried into the style.
    return create(Fields{
        .argbColor = argbColor,
        .thickness = thickness.value_or(preset.maxRadius() * 2.0),
        .opacity = preset.opacity(),
        .brushPresetId = preset.id(),
        .brushKind = preset.kind(),
        .startTaper = preset.startTaper(),
        .endTaper = preset.endTaper(),
        .velocityOpacity = preset.velocityOpacity(),
        .footprintAspectRatio = preset.footprintAspectRatio(),
        .rotationDegrees = preset.rotationDegrees(),
        .hardness = preset.hardness(),
        .grain = preset.grain(),
    });
}

// The brush fields and the preset id are carried over, so a recoloured style still names its
// preset.
std::shared_ptr<const ToolStyle> ToolStyle::copyWith(const Changes& changes) const {
    Fields copied = fields_;
    copied.argbColor = changes.argbColor.value_or(copied.argbColor);
    copied.opacity = changes.opacity.value_or(copied.opacity);
    copied.thickness = changes.thickness.value_or(copied.thickness);
    return create(std::move(copied));
}

}  // namespace corvane
