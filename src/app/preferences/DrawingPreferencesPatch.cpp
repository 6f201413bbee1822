/*
 * Collects optional changes to the drawing defaults and applies them to given settings. An absent
 * field means that the setting stays as it is. copyWith and withWidth return a new patch, leave
 * this one alone and check nothing; the values are checked in applyTo, which returns either
 * complete new settings or nullopt, so one unusable value rejects the whole patch.
 */
#include "app/preferences/DrawingPreferencesPatch.h"

#include <cmath>

#include "app/preferences/LoadedBoardPreferences.h"
#include "app/preferences/ToolWidthRule.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane {

namespace {

// Because an absent `given` keeps the earlier value, a copy can replace a field but cannot clear
// it again.
template <class T>
void keepOrReplace(std::optional<T>& kept, const std::optional<T>& given) {
    if (given) {
        kept = given;
    }
}

// An absent width is fine, as it changes nothing; zero, negative numbers, NaN and infinity are
// not.
bool usableWidth(const std::optional<double>& width) {
    return !width || (std::isfinite(*width) && *width > 0.0);
}

}  // namespace

DrawingPreferencesPatch DrawingPreferencesPatch::copyWith(const Fields& changes) const {
    Fields next = fields_;
    keepOrReplace(next.tool, changes.tool);
    keepOrReplace(next.background, changes.background);
    keepOrReplace(next.inkColor, changes.inkColor);
    keepOrReplace(next.penThickness, changes.penThickness);
    keepOrReplace(next.highlighterThickness, changes.highlighterThickness);
    keepOrReplace(next.shapeThickness, changes.shapeThickness);
    keepOrReplace(next.eraserRadius, changes.eraserRadius);
    keepOrReplace(next.brushPresetId, changes.brushPresetId);
    keepOrReplace(next.preferredDisplayId, changes.preferredDisplayId);
    keepOrReplace(next.displayIndex, changes.displayIndex);
    return DrawingPreferencesPatch(std::move(next));
}

// The tool's width rule names the field to set, so tools that share a field also share its width.
// For a tool without a width the result is an unchanged copy and `width` is ignored.
DrawingPreferencesPatch DrawingPreferencesPatch::withWidth(ToolKind tool, double width) const {
    switch (ToolWidthRule::forTool(tool).field) {
        case ToolWidthRule::Field::pen:
            return copyWith({.penThickness = width});
        case ToolWidthRule::Field::highlighter:
            return copyWith({.highlighterThickness = width});
        case ToolWidthRule::Field::shape:
            return copyWith({.shapeThickness = width});
        case ToolWidthRule::Field::eraser:
            return copyWith({.eraserRadius = width});
        case ToolWidthRule::Field::none:
            break;
    }
    return *this;
}

std::optional<BoardSettings> DrawingPreferencesPatch::applyTo(const BoardSettings& settings) const {
    const Fields& f = fields_;
    if (!usableWidth(f.penThickness) || !usableWidth(f.highlighterThickness) ||
        !usableWidth(f.shapeThickness) || !usableWidth(f.eraserRadius)) {
        return std::nullopt;
    }
    // Both bounds are allowed: 0 and 0xFFFFFFFF pass, -1 and 0x100000000 do not.
    if (f.inkColor && (*f.inkColor < 0 || *f.inkColor > 0xFFFFFFFFLL)) {
        return std::nullopt;
    }
    // -1 is the lowest index accepted; -2 rejects the patch.
    if (f.displayIndex && *f.displayIndex < -1) {
        return std::nullopt;
    }
    // Trimming serves only this check for a blank id; the id itself is passed on with its white
    // space.
    if (f.preferredDisplayId && toolkit::trimWhiteSpace(*f.preferredDisplayId).empty()) {
        return std::nullopt;
    }
    // The id is looked up among the presets of the settings passed in, so the same patch can suit
    // one set of settings and be refused for another.
    if (f.brushPresetId && !settings.brushPresets().presetById(*f.brushPresetId)) {
        return std::nullopt;
    }

    // A chosen tool goes into two settings, its legacy code and its name. When legacyCodeFor has
    // no code for the tool, only the name is passed as a change.
    BoardSettings::Changes changes{
        .backgroundMode =
            f.background ? std::optional<std::int64_t>(static_cast<std::int64_t>(*f.background))
                         : std::nullopt,
        .displayIndex = f.displayIndex,
        .preferredDisplayId = f.preferredDisplayId,
        .defaultTool = f.tool ? LoadedBoardPreferences::legacyCodeFor(*f.tool) : std::nullopt,
        .defaultToolName =
            f.tool ? std::optional<std::string>(toolKindName(*f.tool)) : std::nullopt,
        .inkColor = f.inkColor,
        .penThickness = f.penThickness,
        .highlighterThickness = f.highlighterThickness,
        .shapeThickness = f.shapeThickness,
        .eraserRadius = f.eraserRadius,
        .brushPresetId = f.brushPresetId,
    };
    return settings.copyWith(changes);
}

}  // namespace corvane
