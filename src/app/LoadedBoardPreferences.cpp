/*
 * Turns stored board settings into values the tools can use, replacing or clamping whatever is out
 * of range instead of failing. Tool, background, opacity and lifetimes are read independently of
 * each other. styleFor combines the most: it takes the preset from catalogFor, the width from
 * widthFor and the opacity from globalOpacity.
 */
#include "app/LoadedBoardPreferences.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

namespace {

// The position in this array is the stored tool code, read by tool() and written back by
// legacyCodeFor, so reordering it would change the meaning of existing settings.
constexpr std::array<ToolKind, 8> kLegacyTools = {
    ToolKind::pen,     ToolKind::highlighter, ToolKind::line,  ToolKind::rectangle,
    ToolKind::ellipse, ToolKind::eraser,      ToolKind::laser, ToolKind::fadingPen};

// A lifetime in milliseconds as read from the file: used when finite, above 0 and small enough
// to be a duration in microseconds; rounded to whole milliseconds, halves away from zero.
Duration lifetimeFrom(double milliseconds) {
    // The largest microsecond count divided by 1000, rounded up to the nearest double.
    constexpr double kLongest = 9223372036854776.0;
    if (!std::isfinite(milliseconds) || milliseconds <= 0.0 || milliseconds > kLongest) {
        return LoadedBoardPreferences::kDefaultLifetime;
    }
    const auto whole = static_cast<std::int64_t>(std::round(milliseconds));
    // The largest values allowed do not fit in microseconds; they stand for "forever".
    if (whole > Duration::max().count() / 1000) {
        // At this size doubles are 2 apart, so only 9223372036854776 gets here; times 1000 it
        // would overflow the 64-bit count.
        return Duration::max();
    }
    return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(whole));
}

// The width a tool draws with: the settings field its family keeps, when usable.
double widthFor(ToolKind tool, const BoardSettings& settings) {
    const auto usable = [](double value, double fallback) {
        return std::isfinite(value) && value > 0.0 ? value : fallback;
    };
    // The laser ignores the settings and has a fixed width; tools not listed, such as the fading
    // pen, use the pen's thickness.
    switch (tool) {
        case ToolKind::highlighter:
            return usable(settings.highlighterThickness(), 10.0);
        case ToolKind::line:
        case ToolKind::arrow:
        case ToolKind::rectangle:
        case ToolKind::ellipse:
            return usable(settings.shapeThickness(), 3.0);
        case ToolKind::eraser:
            return usable(settings.eraserRadius(), 14.0);
        case ToolKind::laser:
            return 2.0;
        default:
            return usable(settings.penThickness(), 3.0);
    }
}

}  // namespace

// A recognised name wins over the numeric code; a missing or unknown name falls back to it. The
// code is clamped, so 12 becomes 7, the fading pen, and -1 becomes 0, the pen.
ToolKind LoadedBoardPreferences::tool() const {
    if (const auto& name = settings_.defaultToolName()) {
        if (const auto named = toolKindFromName(*name)) {
            return *named;
        }
    }
    const std::int64_t code = std::clamp<std::int64_t>(settings_.defaultTool(), 0, 7);
    return kLegacyTools[static_cast<std::size_t>(code)];
}

BoardBackgroundMode LoadedBoardPreferences::background() const {
    const std::int64_t index = std::clamp<std::int64_t>(settings_.backgroundMode(), 0, 2);
    return kAllBoardBackgroundModes[static_cast<std::size_t>(index)];
}

double LoadedBoardPreferences::globalOpacity() const {
    const double opacity = settings_.inkOpacity();
    // The finite test comes first because clamp would pass NaN through; an infinite value also
    // gives the default, not 1.
    return std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : kDefaultOpacity;
}

Duration LoadedBoardPreferences::laserLifetime() const {
    return lifetimeFrom(settings_.laserTrailLifetimeMs());
}

Duration LoadedBoardPreferences::fadingLifetime() const {
    return lifetimeFrom(settings_.fadingInkLifetimeMs());
}

// Only the highlighter may depart from the stored selection. It keeps a selected marker preset,
// otherwise takes the first marker in catalog order, and without one keeps the selection as it is.
BrushPresetCatalog LoadedBoardPreferences::catalogFor(ToolKind tool) const {
    const BrushPresetCatalog catalog = settings_.brushPresets().select(settings_.brushPresetId());
    if (tool != ToolKind::highlighter) {
        return catalog;
    }
    const std::optional<BrushPreset> selected = catalog.selectedPreset();
    if (selected && selected->kind() == BrushKind::marker) {
        return catalog;
    }
    for (const BrushPreset& preset : catalog.presets()) {
        if (preset.kind() == BrushKind::marker) {
            return catalog.select(preset.id());
        }
    }
    return catalog;
}

std::shared_ptr<const ToolStyle> LoadedBoardPreferences::styleFor(ToolKind tool) const {
    const BrushPresetCatalog catalog = catalogFor(tool);
    // The argument of value_or is evaluated even when a preset is selected, so the built-in
    // catalog must always have a selection or value() throws.
    const BrushPreset preset =
        catalog.selectedPreset().value_or(BrushPresetCatalog::builtIn().selectedPreset().value());
    const std::int64_t stored = settings_.inkColor();
    // Accepts a 32-bit colour written as signed or unsigned: -1 and 4294967295 both give
    // 0xFFFFFFFF. Anything wider falls back to the default colour.
    const std::int64_t color = stored >= -2147483648LL && stored <= 4294967295LL
                                   ? static_cast<std::int64_t>(static_cast<std::uint32_t>(stored))
                                   : BoardSettings::kDefaultInkColor;
    const auto style = ToolStyle::fromBrushPreset(color, preset, widthFor(tool, settings_));
    // The opacities multiply: a preset at 0.8 under a global 0.5 draws at 0.4.
    return style->copyWith({.opacity = preset.opacity() * globalOpacity()});
}

// Tools outside the array, such as the arrow, have no code and give nullopt.
std::optional<std::int64_t> LoadedBoardPreferences::legacyCodeFor(ToolKind tool) {
    const auto found = std::find(kLegacyTools.begin(), kLegacyTools.end(), tool);
    if (found == kLegacyTools.end()) {
        return std::nullopt;
    }
    return found - kLegacyTools.begin();
}

}  // namespace corvane
