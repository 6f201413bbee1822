/*
 * Turns stored settings into values the board page can start from, clamping or replacing bad
 * numbers instead of reporting them. Each query reads the held settings afresh and caches nothing,
 * so call order is free. `styleFor` joins the others: its preset comes from `catalogFor`, its
 * width from `ToolWidthRule`, its opacity partly from `globalOpacity`.
 */
#include "app/preferences/LoadedBoardPreferences.h"

#include <algorithm>
#include <cmath>

#include "app/preferences/ToolWidthRule.h"

namespace corvane {

namespace {

// The settings' legacy tool codes run from 0 to this.
constexpr std::int64_t kLastLegacyCode = 7;

// A lifetime in milliseconds as read from the file: used when finite, above 0 and small enough
// to be a duration in microseconds; rounded to whole milliseconds, halves away from zero.
Duration lifetimeFrom(double milliseconds) {
    constexpr double kLongest = 9223372036854776.0;
    // Must come before the cast below, since converting a NaN or an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(milliseconds) || milliseconds <= 0.0 || milliseconds > kLongest) {
        return LoadedBoardPreferences::kDefaultLifetime;
    }
    const auto whole = static_cast<std::int64_t>(std::round(milliseconds));
    // The largest values allowed do not fit in microseconds; they stand for "forever".
    if (whole > Duration::max().count() / 1000) {
        return Duration::max();
    }
    return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(whole));
}

}  // namespace

ToolKind LoadedBoardPreferences::tool() const {
    // A stored name that matches no tool falls through to the code, as if no name were set; code
    // 12 is then read as 7 and -3 as 0.
    if (const auto& name = settings_.defaultToolName()) {
        if (const auto named = toolKindFromName(*name)) {
            return *named;
        }
    }
    const std::int64_t code = std::clamp<std::int64_t>(settings_.defaultTool(), 0, kLastLegacyCode);
    return BoardSettings::toolKindFromLegacyCode(code).value_or(ToolKind::pen);
}

BoardBackgroundMode LoadedBoardPreferences::background() const {
    // Clamped while still signed: cast first, -1 would become a huge index past the table.
    const std::int64_t index = std::clamp<std::int64_t>(settings_.backgroundMode(), 0, 2);
    return kAllBoardBackgroundModes[static_cast<std::size_t>(index)];
}

double LoadedBoardPreferences::globalOpacity() const {
    const double opacity = settings_.inkOpacity();
    return std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : kDefaultOpacity;
}

Duration LoadedBoardPreferences::laserLifetime() const {
    return lifetimeFrom(settings_.laserTrailLifetimeMs());
}

Duration LoadedBoardPreferences::fadingLifetime() const {
    return lifetimeFrom(settings_.fadingInkLifetimeMs());
}

BrushPresetCatalog LoadedBoardPreferences::catalogFor(ToolKind tool) const {
    const BrushPresetCatalog catalog = settings_.brushPresets().select(settings_.brushPresetId());
    if (tool != ToolKind::highlighter) {
        return catalog;
    }
    const std::optional<BrushPreset> selected = catalog.selectedPreset();
    if (selected && selected->kind() == BrushKind::marker) {
        return catalog;
    }
    // The first marker in catalog order wins; without one the catalog goes back unchanged, so the
    // highlighter can end up with another kind of preset.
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
    // catalog must have a selection or this throws.
    const BrushPreset preset =
        catalog.selectedPreset().value_or(BrushPresetCatalog::builtIn().selectedPreset().value());
    // Accepts a 32-bit colour in signed or unsigned form: -16777216 wraps to 4278190080, which is
    // 0xFF000000.
    const std::int64_t stored = settings_.inkColor();
    const std::int64_t color = stored >= -2147483648LL && stored <= 4294967295LL
                                   ? static_cast<std::int64_t>(static_cast<std::uint32_t>(stored))
                                   : BoardSettings::kDefaultInkColor;
    const auto style =
        ToolStyle::fromBrushPreset(color, preset, ToolWidthRule::forTool(tool).widthIn(settings_));
    return style->copyWith({.opacity = preset.opacity() * globalOpacity()});
}

std::optional<std::int64_t> LoadedBoardPreferences::legacyCodeFor(ToolKind tool) {
    // Searches the table backwards from tool to code; the lowest code wins on a duplicate, and an
    // empty entry matches no tool.
    for (std::int64_t code = 0; code <= kLastLegacyCode; ++code) {
        if (BoardSettings::toolKindFromLegacyCode(code) == tool) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
