/*
 * Converts the settings between the JSON map of the settings file and a value that can be copied,
 * compared and hashed. fromJsonMap() and copyWith() both finish in the constructor, which
 * normalises the optional texts and the extras, so the other methods can rely on that form.
 * knownKeys() splits a map in two: listed keys are read into fields, and the rest travel untouched
 * in the extras until toJsonMap() writes them back. A new stored field therefore needs a place in
 * knownKeys(), fromJsonMap(), toJsonMap() and operator==, and normally in hash().
 */
#include "settings/BoardSettings.h"

#include <algorithm>
#include <cmath>

#include "json/LenientJsonReader.h"
#include "settings/SettingsHash.h"

namespace corvane {
namespace {

using Json = BoardSettings::Json;
constexpr const LenientJsonReader& fileReader = kSettingsFileReader;

// One shared object for all settings without extras, so operator== can often settle the extras by
// comparing pointers.
const std::shared_ptr<const Json>& emptyExtras() {
    static const auto empty = std::make_shared<const Json>(Json::object());
    return empty;
}

// Makes an empty text and an absent one the same thing, so they compare equal and neither is
// written to the file.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    return text && text->empty() ? std::nullopt : std::move(text);
}

// Objects compare as maps, whatever the order of their entries; numbers numerically.
bool sameJson(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        // With equal sizes and unique keys, finding each entry of `a` in `b` is enough; no search
        // the other way is needed. {"x": 1, "y": 2} equals {"y": 2, "x": 1}.
        if (a.size() != b.size()) {
            return false;
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameJson(it.value(), *other)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        // The size test must come first, because this form of std::equal takes the length from `a`
        // alone and would run past the end of a shorter `b`. Unlike object entries, array elements
        // must match in order.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameJson);
    }
    // Reached for plain values and for values of different types, such as an object against an
    // array.
    return a == b;
}

double readReal(const Json& map, std::string_view key, double fallback) {
    const auto value = fileReader.real(fileReader.member(map, key));
    // A non-finite real could never be written back: every later save would fail.
    return value && std::isfinite(*value) ? *value : fallback;
}

std::int64_t readInteger(const Json& map, std::string_view key, std::int64_t fallback) {
    return fileReader.integer(fileReader.member(map, key)).value_or(fallback);
}

}  // namespace

// Guarantees that a present text is not empty and that the extras are a JSON object. toJsonMap(),
// hash() and operator== dereference the extras without a check because of this.
BoardSettings::BoardSettings(Fields fields) : fields_(std::move(fields)) {
    fields_.preferredDisplayId = nonEmpty(std::move(fields_.preferredDisplayId));
    fields_.defaultToolName = nonEmpty(std::move(fields_.defaultToolName));
    if (!fields_.extras || !fields_.extras->is_object()) {
        fields_.extras = emptyExtras();
    }
}

// Built once, on first use. A key that toJsonMap() writes but this list lacks would be read back
// as an extra as well. A key listed here but not read by fromJsonMap(), such as `schema_version`,
// is dropped from the loaded map.
const std::array<std::string_view, BoardSettings::kKnownKeyCount>& BoardSettings::knownKeys() {
    static const std::array<std::string_view, kKnownKeyCount> keys = [] {
        std::array<std::string_view, kKnownKeyCount> all{};
        constexpr std::array<std::string_view, 21> plain = {"schema_version",
                                                            "background_mode",
                                                            "display_index",
                                                            "preferred_display_id",
                                                            "default_tool_name",
                                                            "default_tool",
                                                            "ink_color",
                                                            "ink_opacity",
                                                            "pen_thickness",
                                                            "highlighter_thickness",
                                                            "shape_thickness",
                                                            "eraser_radius",
                                                            "laser_trail_lifetime_ms",
                                                            "fading_ink_lifetime_ms",
                                                            "brush_preset_id",
                                                            "brush_presets",
                                                            "pressure_curve",
                                                            "input_device_preference",
                                                            "recording_defaults",
                                                            "toolbar_layout",
                                                            "permission_onboarding"};
        // The 21 plain keys and one key per hotkey field must add up to kKnownKeyCount, as `next`
        // is not checked against the end of the array. A new plain key changes both counts.
        std::size_t next = 0;
        for (const auto key : plain) {
            all[next++] = key;
        }
        for (const auto field : HotkeySettings::fields()) {
            all[next++] = HotkeySettings::fileKey(field);
        }
        return all;
    }();
    return keys;
}

std::optional<ToolKind> BoardSettings::toolKindFromLegacyCode(std::int64_t code) {
    // The position is the code stored in files: 0 is the pen, 5 the eraser, 7 the fading pen.
    // Reordering the entries would change the tool that existing files select, so new tools belong
    // at the end.
    constexpr std::array<ToolKind, 8> kByCode = {
        ToolKind::pen,     ToolKind::highlighter, ToolKind::line,  ToolKind::rectangle,
        ToolKind::ellipse, ToolKind::eraser,      ToolKind::laser, ToolKind::fadingPen};
    // Compared as signed numbers before the cast, since a negative code would turn into a huge
    // index. Codes -1 and 8 both give no tool.
    if (code < 0 || code >= static_cast<std::int64_t>(kByCode.size())) {
        return std::nullopt;
    }
    return kByCode[static_cast<std::size_t>(code)];
}

// The name wins over the numeric code, and the code counts only when the name is absent or not
// recognised. Changing `defaultTool` alone therefore has no effect here while a recognised name is
// stored.
std::optional<ToolKind> BoardSettings::defaultToolKind() const {
    if (fields_.defaultToolName) {
        if (const auto named = toolKindFromName(*fields_.defaultToolName)) {
            return named;
        }
    }
    return toolKindFromLegacyCode(fields_.defaultTool);
}

// An absent change keeps the current value, and fields without an entry below, such as the ink
// opacity and the trail lifetimes, carry over as they are. An empty text for the display id or the
// tool name clears it, because the constructor turns it into an absent one. The extras are shared
// with the copy, not duplicated.
BoardSettings BoardSettings::copyWith(const Changes& changes) const {
    Fields next = fields_;
    const auto apply = [](auto& field, const auto& change) {
        if (change) {
            field = *change;
        }
    };
    apply(next.backgroundMode, changes.backgroundMode);
    apply(next.displayIndex, changes.displayIndex);
    apply(next.preferredDisplayId, changes.preferredDisplayId);
    apply(next.defaultTool, changes.defaultTool);
    apply(next.defaultToolName, changes.defaultToolName);
    apply(next.inkColor, changes.inkColor);
    apply(next.penThickness, changes.penThickness);
    apply(next.highlighterThickness, changes.highlighterThickness);
    apply(next.shapeThickness, changes.shapeThickness);
    apply(next.eraserRadius, changes.eraserRadius);
    apply(next.hotkeys, changes.hotkeys);
    if (changes.brushPresetId) {
        // The selected preset is part of the catalog, so the change goes through select() instead
        // of a plain assignment.
        next.brushPresets = next.brushPresets.select(*changes.brushPresetId);
    }
    return BoardSettings(std::move(next));
}

BoardSettings BoardSettings::fromJsonMap(const Json& map) {
    const auto& known = knownKeys();
    // A fresh object that is filled here and not modified again once the settings hold it.
    auto extras = std::make_shared<Json>(Json::object());
    if (map.is_object()) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Unknown entries are kept whole, so loading and saving a file does not lose settings
            // that this code has no field for.
            if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
                (*extras)[it.key()] = it.value();
            }
        }
    }

    // Fallbacks come from the field initialisers, so a default is changed in one place for new and
    // for loaded settings.
    const Fields defaults;
    Fields fields;
    fields.backgroundMode = readInteger(map, "background_mode", defaults.backgroundMode);
    fields.displayIndex = readInteger(map, "display_index", defaults.displayIndex);
    fields.preferredDisplayId = fileReader.text(fileReader.member(map, "preferred_display_id"));
    fields.defaultToolName = fileReader.text(fileReader.member(map, "default_tool_name"));
    fields.defaultTool = readInteger(map, "default_tool", defaults.defaultTool);
    fields.inkColor = readInteger(map, "ink_color", defaults.inkColor);
    fields.inkOpacity = readReal(map, "ink_opacity", defaults.inkOpacity);
    fields.penThickness = readReal(map, "pen_thickness", defaults.penThickness);
    fields.highlighterThickness =
        readReal(map, "highlighter_thickness", defaults.highlighterThickness);
    fields.shapeThickness = readReal(map, "shape_thickness", defaults.shapeThickness);
    fields.eraserRadius = readReal(map, "eraser_radius", defaults.eraserRadius);
    fields.laserTrailLifetimeMs =
        readReal(map, "laser_trail_lifetime_ms", defaults.laserTrailLifetimeMs);
    // Shorter trails vanish before they can be seen.
    if (fields.laserTrailLifetimeMs < 1000.0) {
        // A short lifetime is replaced, not raised to the limit: 999 becomes 3000, while 1000
        // stays 1000. The fading ink lifetime below has no such limit.
        fields.laserTrailLifetimeMs = 3000.0;
    }
    fields.fadingInkLifetimeMs =
        readReal(map, "fading_ink_lifetime_ms", defaults.fadingInkLifetimeMs);
    // The hotkeys lie flat in the same map, not in an object of their own, which is why
    // knownKeys() lists each of their keys.
    fields.hotkeys = HotkeySettings::fromJsonMap(map);

    // A missing entry is null: the catalog reader's "not an object".
    fields.brushPresets = BrushPresetCatalog::fromObject(fileReader.member(map, "brush_presets"),
                                                         BrushPresetCatalog::builtIn())
                              .select(fileReader.text(fileReader.member(map, "brush_preset_id"))
                                          .value_or("pressure-pen"));

    // The explicit reference return type avoids copying the nested object on each call.
    const auto object = [&](std::string_view key) -> const Json& {
        return fileReader.member(map, key);
    };
    fields.pressureCurve =
        PressureCurveSettings::fromObject(object("pressure_curve"), defaults.pressureCurve);
    // An absent or unreadable entry is looked up under the default name, so it takes the same path
    // as a stored one.
    fields.inputDevicePreference = inputDevicePreferenceFromName(
        fileReader.text(fileReader.member(map, "input_device_preference"))
            .value_or("vellumPointer"));
    fields.recordingDefaults =
        RecordingDefaults::fromObject(object("recording_defaults"), defaults.recordingDefaults);
    fields.toolbarLayout =
        ToolbarLayoutSettings::fromObject(object("toolbar_layout"), defaults.toolbarLayout);
    fields.permissionOnboarding = PermissionOnboardingState::fromObject(
        object("permission_onboarding"), defaults.permissionOnboarding);
    fields.extras = std::move(extras);
    return BoardSettings(std::move(fields));
}

BoardSettings::Json BoardSettings::toJsonMap() const {
    Json map = Json::object();
    // Written first, so that a field wins if the extras hold an entry under the same key. That can
    // happen when settings are built directly from Fields and not from a map.
    for (auto it = extras().begin(); it != extras().end(); ++it) {
        map[it.key()] = it.value();
    }
    const auto& f = fields_;
    // Always the current version, whatever version the loaded map carried.
    map["schema_version"] = kSchemaVersion;
    map["background_mode"] = f.backgroundMode;
    map["display_index"] = f.displayIndex;
    // An absent text leaves its key out instead of writing null.
    if (f.preferredDisplayId) {
        map["preferred_display_id"] = *f.preferredDisplayId;
    }
    if (f.defaultToolName) {
        map["default_tool_name"] = *f.defaultToolName;
    }
    map["default_tool"] = f.defaultTool;
    map["ink_color"] = f.inkColor;
    map["ink_opacity"] = f.inkOpacity;
    map["pen_thickness"] = f.penThickness;
    map["highlighter_thickness"] = f.highlighterThickness;
    map["shape_thickness"] = f.shapeThickness;
    map["eraser_radius"] = f.eraserRadius;
    map["laser_trail_lifetime_ms"] = f.laserTrailLifetimeMs;
    map["fading_ink_lifetime_ms"] = f.fadingInkLifetimeMs;
    // Held in a variable because begin() and end() must come from the same object; two calls to
    // toJsonMap() would return two separate ones.
    const Json hotkeys = f.hotkeys.toJsonMap();
    for (auto it = hotkeys.begin(); it != hotkeys.end(); ++it) {
        map[it.key()] = it.value();
    }
    // The selection is stored beside the catalog, and fromJsonMap() applies it again with select()
    // after reading the presets.
    map["brush_preset_id"] = brushPresetId();
    map["brush_presets"] = f.brushPresets.toJsonMap();
    map["pressure_curve"] = f.pressureCurve.toJsonMap();
    map["input_device_preference"] =
        std::string(inputDevicePreferenceName(f.inputDevicePreference));
    map["recording_defaults"] = f.recordingDefaults.toJsonMap();
    map["toolbar_layout"] = f.toolbarLayout.toJsonMap();
    map["permission_onboarding"] = f.permissionOnboarding.toJsonMap();
    return map;
}

// Only the number of extras goes in, not their content. Equality ignores the order of object
// entries, so a hash over the serialised text could differ for equal settings. Settings that
// differ only in the values of their extras share a hash, and operator== tells them apart.
std::size_t BoardSettings::hash() const {
    const auto& f = fields_;
    SettingsHash hash;
    hash.add(f.backgroundMode)
        .add(f.displayIndex)
        .add(f.preferredDisplayId.value_or(""))
        .add(f.preferredDisplayId.has_value())
        .add(f.defaultTool)
        .add(f.defaultToolName.value_or(""))
        .add(f.defaultToolName.has_value())
        .add(f.inkColor)
        .add(f.inkOpacity)
        .add(f.penThickness)
        .add(f.highlighterThickness)
        .add(f.shapeThickness)
        .add(f.eraserRadius)
        .add(f.laserTrailLifetimeMs)
        .add(f.fadingInkLifetimeMs)
        .add(f.hotkeys)
        .add(f.brushPresets)
        .addHash(f.pressureCurve.hash())
        .add(static_cast<int>(f.inputDevicePreference))
        .addHash(f.recordingDefaults.hash())
        .addHash(f.toolbarLayout.hash())
        .addHash(f.permissionOnboarding.hash())
        .add(extras().size());
    return hash.value();
}

// Compares the extras last and by pointer first, so copies made by copyWith() skip the deep
// comparison. Settings loaded separately hold separate extras and go through sameJson(), which
// disregards the order of entries in the file.
bool operator==(const BoardSettings& a, const BoardSettings& b) {
    const auto& x = a.fields_;
    const auto& y = b.fields_;
    return x.backgroundMode == y.backgroundMode && x.displayIndex == y.displayIndex &&
           x.preferredDisplayId == y.preferredDisplayId && x.defaultTool == y.defaultTool &&
           x.defaultToolName == y.defaultToolName && x.inkColor == y.inkColor &&
           x.inkOpacity == y.inkOpacity && x.penThickness == y.penThickness &&
           x.highlighterThickness == y.highlighterThickness &&
           x.shapeThickness == y.shapeThickness && x.eraserRadius == y.eraserRadius &&
           x.laserTrailLifetimeMs == y.laserTrailLifetimeMs &&
           x.fadingInkLifetimeMs == y.fadingInkLifetimeMs && x.hotkeys == y.hotkeys &&
           x.brushPresets == y.brushPresets && x.pressureCurve == y.pressureCurve &&
           x.inputDevicePreference == y.inputDevicePreference &&
           x.recordingDefaults == y.recordingDefaults && x.toolbarLayout == y.toolbarLayout &&
           x.permissionOnboarding == y.permissionOnboarding &&
           (x.extras == y.extras || sameJson(*x.extras, *y.extras));
}

}  // namespace corvane
