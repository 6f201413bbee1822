// The settings file object: BoardSettings::fromJsonMap and BoardSettings::toJsonMap.
#include <gtest/gtest.h>

#include <limits>

#include "settings/BoardSettings.h"

namespace corvane {
namespace {

using M = HotkeyModifier;
using Json = nlohmann::ordered_json;

// Json::parse throws on malformed text, so a typing error in a test literal shows up as an
// exception and not as default settings.
BoardSettings read(const char* json) {
    return BoardSettings::fromJsonMap(Json::parse(json));
}

// Relies on ordered_json iterating in insertion order; the default nlohmann::json sorts by name
// and would make the order checks meaningless.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// An absent key means its default, so an empty object is a complete settings file. The version is
// 2 even though none was given.
TEST(BoardSettingsJsonTest, EmptyObjectReadsAsTheDefaults) {
    const auto settings = read("{}");
    EXPECT_EQ(settings, BoardSettings());
    EXPECT_TRUE(settings.extras().empty());
    EXPECT_EQ(settings.schemaVersion(), 2);
}

TEST(BoardSettingsJsonTest, DefaultsWriteThirtySixKeysAndReadBackEqual) {
    const Json map = BoardSettings().toJsonMap();
    const auto keys = keysOf(map);
    // The two optional texts have no default value and are left out, not written as null. A new
    // setting that is always written changes this count and the 38 further down.
    ASSERT_EQ(keys.size(), 36u);
    EXPECT_EQ(keys.front(), "schema_version");
    EXPECT_EQ(keys.back(), "permission_onboarding");
    EXPECT_FALSE(map.contains("preferred_display_id"));
    EXPECT_FALSE(map.contains("default_tool_name"));

    const auto back = BoardSettings::fromJsonMap(map);
    EXPECT_EQ(back, BoardSettings());
    // A name the reader does not know would end up in the extras, so empty extras prove that each
    // of the 36 written keys is recognised, schema_version included.
    EXPECT_TRUE(back.extras().empty());
}

TEST(BoardSettingsJsonTest, EveryFieldSurvivesAWriteAndARead) {
    // The values are chosen to differ from the defaults, so a field that is skipped on writing or
    // reading breaks the final equality.
    BoardSettings::Fields fields;
    fields.backgroundMode = 2;
    fields.displayIndex = 1;
    fields.preferredDisplayId = "Écran 2";
    fields.defaultTool = 6;
    fields.defaultToolName = "numberedMarker";
    fields.inkColor = 0x80112233;
    fields.inkOpacity = 0.1;
    fields.penThickness = 7.25;
    fields.highlighterThickness = 22.0;
    fields.shapeThickness = 1.5;
    fields.eraserRadius = 40.0;
    // 1000 is the lowest laser lifetime the reader accepts. Anything smaller would come back as
    // 3000 and fail the round trip.
    fields.laserTrailLifetimeMs = 1000.0;
    // 12.5 can be used here because this lifetime has no such floor.
    fields.fadingInkLifetimeMs = 12.5;
    fields.hotkeys = HotkeySettings().copyWith({.menuToggle = HotkeyBinding("F9", {M::meta}),
                                                .undo = HotkeyBinding("U", {M::alt, M::shift})});
    fields.brushPresets = BrushPresetCatalog::builtIn().select("ink-brush");
    fields.pressureCurve = PressureCurveSettings(true, {0.0, 0.3, 1.0});
    fields.inputDevicePreference = InputDevicePreference::automatic;
    fields.recordingDefaults = RecordingDefaults(true, false, true);
    fields.toolbarLayout = ToolbarLayoutSettings("left");
    fields.permissionOnboarding = PermissionOnboardingState(true);
    // The names are out of alphabetical order and a null sits inside a nested list, so the carried
    // JSON has to survive without being sorted or pruned.
    fields.extras = std::make_shared<Json>(Json::parse(R"({"z": 1, "a": {"n": [null]}})"));
    const BoardSettings settings(fields);

    const Json map = settings.toJsonMap();
    // The text in the file is "auto", although the enumerator is called automatic.
    EXPECT_EQ(map["input_device_preference"], "auto");
    EXPECT_EQ(map["brush_preset_id"], "ink-brush");
    // Comparing the dumped text also fixes the order of the inner keys. F9 becomes key code 120,
    // and the unused modifiers are written as false, not left out.
    EXPECT_EQ(
        map["menu_toggle_hotkey"].dump(),
        R"({"key_code":120,"requires_ctrl":false,"requires_shift":false,"requires_alt":false,"requires_meta":true})");
    EXPECT_EQ(BoardSettings::fromJsonMap(map), settings);
}

// The key is recognised, so it stays out of the extras, but its value has no effect. Versions 1
// and 3 and even a text read like an empty object, and the next write puts 2 in the file.
TEST(BoardSettingsJsonTest, SchemaVersionIsNeverRead) {
    const char* cases[] = {R"({"schema_version": 1})", R"({"schema_version": 3})",
                           R"({"schema_version": "two"})", "{}"};
    for (const char* json : cases) {
        const auto settings = read(json);
        EXPECT_EQ(settings, BoardSettings()) << json;
        EXPECT_TRUE(settings.extras().empty()) << json;
        EXPECT_EQ(settings.toJsonMap()["schema_version"], 2) << json;
    }
}

TEST(BoardSettingsJsonTest, IntegerFieldsTakeNumbersAndNumericTexts) {
    // JSON numbers are cut towards zero, so -1.7 gives -1, and values beyond the 64-bit range stop
    // at its limits. Texts are stricter: blanks around them, a sign and a 0x prefix are accepted,
    // so " -0x10 " is -16, but a fraction, trailing letters or an overflow fall back to the
    // default of 0.
    const struct {
        const char* value;
        std::int64_t expected;
    } cases[] = {
        {"2", 2},
        {R"("2")", 2},
        {"1.7", 1},
        {"-1.7", -1},
        {R"(" -0x10 ")", -16},
        {R"("+7")", 7},
        {"true", 0},
        {"null", 0},
        {R"("")", 0},
        {R"("2.5")", 0},
        {R"("12abc")", 0},
        {R"("0x")", 0},
        {"[2]", 0},
        {R"({"v": 2})", 0},
        {"1e300", std::numeric_limits<std::int64_t>::max()},
        {"-1e300", std::numeric_limits<std::int64_t>::min()},
        {R"("99999999999999999999")", 0},
        {"18446744073709551615", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        // The value is pasted in as raw JSON, which is why the text rows bring their own quotes.
        const auto settings =
            read((std::string(R"({"background_mode": )") + c.value + "}").c_str());
        EXPECT_EQ(settings.backgroundMode(), c.expected) << c.value;
    }
    // 4278255360 is 0xFF00FF00, which is above the signed 32-bit maximum, so a colour needs the
    // wider integer.
    EXPECT_EQ(read(R"({"ink_color": "0xFF00FF00"})").inkColor(), 4278255360);
    // Colour names are not understood. 4294901760 is 0xFFFF0000, the default, which happens to be
    // red as well.
    EXPECT_EQ(read(R"({"ink_color": "red"})").inkColor(), 4294901760);
    // The fallback belongs to the field: it is -1 here and 0 for the background mode.
    EXPECT_EQ(read(R"({"display_index": "x"})").displayIndex(), -1);
}

TEST(BoardSettingsJsonTest, RealFieldsTakeNumbersAndNumericTextsAndLaserLifetimeHasAFloor) {
    // Each row states all three values, so a key that changes a neighbouring field is noticed. A
    // laser lifetime below 1000 becomes the default of 3000 and is not raised to 1000: 999 gives
    // 3000, while 1000 stays. The other two fields have no range check, so -0.5 and an opacity of
    // 3.0 are kept.
    const struct {
        const char* json;
        double laser;
        double fading;
        double opacity;
    } cases[] = {
        {R"({"laser_trail_lifetime_ms": 500})", 3000.0, 3000.0, 0.85},
        {R"({"laser_trail_lifetime_ms": "999"})", 3000.0, 3000.0, 0.85},
        {R"({"laser_trail_lifetime_ms": 1000})", 1000.0, 3000.0, 0.85},
        {R"({"laser_trail_lifetime_ms": -5000.5})", 3000.0, 3000.0, 0.85},
        {R"({"laser_trail_lifetime_ms": " 2.5e3 "})", 2500.0, 3000.0, 0.85},
        {R"({"fading_ink_lifetime_ms": 10})", 3000.0, 10.0, 0.85},
        {R"({"fading_ink_lifetime_ms": "-0.5"})", 3000.0, -0.5, 0.85},
        {R"({"ink_opacity": ".5"})", 3000.0, 3000.0, 0.5},
        {R"({"ink_opacity": "3."})", 3000.0, 3000.0, 3.0},
        {R"({"ink_opacity": "1,5"})", 3000.0, 3000.0, 0.85},
        {R"({"ink_opacity": "0x10"})", 3000.0, 3000.0, 0.85},
        {R"({"ink_opacity": "inf"})", 3000.0, 3000.0, 0.85},
        {R"({"ink_opacity": false})", 3000.0, 3000.0, 0.85},
        // Texts naming values that are not finite fall back: such a value could never be
        // written again, and every later save would fail.
        {R"({"ink_opacity": "NaN", "laser_trail_lifetime_ms": "Infinity",
             "fading_ink_lifetime_ms": "-Infinity"})",
         3000.0, 3000.0, 0.85},
        {R"({"ink_opacity": "1e400"})", 3000.0, 3000.0, 0.85},
    };
    for (const auto& c : cases) {
        const auto settings = read(c.json);
        EXPECT_EQ(settings.laserTrailLifetimeMs(), c.laser) << c.json;
        EXPECT_EQ(settings.fadingInkLifetimeMs(), c.fading) << c.json;
        EXPECT_EQ(settings.inkOpacity(), c.opacity) << c.json;
    }
}

TEST(BoardSettingsJsonTest, TextFieldsNeedNonEmptyTexts) {
    // An empty text counts as absent, so the key also disappears from the next write.
    const auto empty = read(R"({"preferred_display_id": "", "default_tool_name": ""})");
    EXPECT_FALSE(empty.preferredDisplayId());
    EXPECT_FALSE(empty.defaultToolName());
    EXPECT_FALSE(empty.toJsonMap().contains("preferred_display_id"));
    EXPECT_FALSE(empty.toJsonMap().contains("default_tool_name"));

    const auto given = read(R"({"preferred_display_id": "42", "default_tool_name": "laser"})");
    EXPECT_EQ(given.preferredDisplayId(), "42");
    EXPECT_EQ(given.defaultToolName(), "laser");
    // A number is not turned into text, although the numeric fields do accept numbers written as
    // text.
    EXPECT_FALSE(read(R"({"preferred_display_id": 42})").preferredDisplayId());
    // A text field that has a default falls back to it when empty, here "floating", whereas the
    // optional ones become absent. A dock name that is not empty is taken as given.
    EXPECT_EQ(read(R"({"toolbar_layout": {"dock": ""}})").toolbarLayout().dock(), "floating");
    EXPECT_EQ(read(R"({"toolbar_layout": {"dock": "top"}})").toolbarLayout().dock(), "top");
}

TEST(BoardSettingsJsonTest, CarriedRecordsAreReadFieldByField) {
    // Boolean texts ignore case. A bad control point becomes 0.0 and keeps its place, so "half"
    // yields the third of four points and the later ones do not shift.
    const auto curve =
        read(R"({"pressure_curve": {"enabled": "TRUE", "control_points": [0, "0.5", "half", 1]}})");
    EXPECT_EQ(curve.pressureCurve(), PressureCurveSettings(true, {0.0, 0.5, 0.0, 1.0}));
    // A record of the wrong type gives the default record; it does not make the whole read fail.
    EXPECT_EQ(read(R"({"pressure_curve": [true]})").pressureCurve(), PressureCurveSettings());
    // An empty list is a valid value and stays empty. A value that is no list, as in the next
    // check, is replaced by the default points 0 and 1, while enabled is still read.
    EXPECT_EQ(read(R"({"pressure_curve": {"control_points": []}})").pressureCurve(),
              PressureCurveSettings(false, {}));
    EXPECT_EQ(read(R"({"pressure_curve": {"enabled": true, "control_points": 1}})").pressureCurve(),
              PressureCurveSettings(true, {0.0, 1.0}));
    EXPECT_EQ(read(R"({"pressure_curve": {"control_points": ["NaN", 2]}})").pressureCurve(),
              PressureCurveSettings(false, {0.0, 2.0}));

    // Only true itself or its text counts as true; "yes" and 1 do not.
    EXPECT_EQ(read(R"({"recording_defaults": {"include_microphone": "yes"}})").recordingDefaults(),
              RecordingDefaults());
    EXPECT_EQ(read(R"({"recording_defaults": {"include_microphone": 1}})").recordingDefaults(),
              RecordingDefaults());
    // Unknown names inside a record are ignored, and the missing microphone flag is false.
    EXPECT_EQ(read(R"({"recording_defaults": {"enabled_by_default": true,
                                              "include_system_audio": "True", "other": 1}})")
                  .recordingDefaults(),
              RecordingDefaults(true, true, false));
    EXPECT_EQ(read(R"({"permission_onboarding": {"completed": true}})").permissionOnboarding(),
              PermissionOnboardingState(true));
    EXPECT_EQ(read(R"({"permission_onboarding": "done"})").permissionOnboarding(),
              PermissionOnboardingState(false));
}

// Unlike boolean texts, these names must match exactly: "Mouse" falls back to vellumPointer, and
// so does the number 3, because positions in the enumeration are not accepted.
TEST(BoardSettingsJsonTest, InputDevicePreferenceNamesAreCaseSensitive) {
    const struct {
        const char* json;
        InputDevicePreference expected;
    } cases[] = {
        {R"({"input_device_preference": "mouse"})", InputDevicePreference::mouse},
        {R"({"input_device_preference": "Mouse"})", InputDevicePreference::vellumPointer},
        {R"({"input_device_preference": "auto"})", InputDevicePreference::automatic},
        {R"({"input_device_preference": "touch"})", InputDevicePreference::touch},
        {R"({"input_device_preference": "pen"})", InputDevicePreference::pen},
        {R"({"input_device_preference": 3})", InputDevicePreference::vellumPointer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.json).inputDevicePreference(), c.expected) << c.json;
    }
}

TEST(BoardSettingsJsonTest, HotkeysAreReadFromTextsAndMapsWithMigrationsOfOldDefaults) {
    // Certain old bindings are replaced on reading: Ctrl+Shift+B becomes Ctrl+H, both as text and
    // as a map with key code 66. The match covers the whole combination and belongs to one field,
    // so Ctrl+Alt+B stays and Ctrl+H is kept for the hold key. A number, two main keys, a null
    // code or a code outside the table, such as 44, gives the field's default. Modifier flags
    // missing from a map count as false.
    const struct {
        const char* json;
        HotkeySettings::Field field;
        HotkeyBinding expected;
    } cases[] = {
        {R"({"board_toggle_hotkey": "Ctrl+Shift+B"})", HotkeySettings::Field::boardToggle,
         HotkeyBinding("H", {M::control})},
        {R"({"board_toggle_hotkey": {"key_code": 66, "requires_ctrl": true,
                                     "requires_shift": true}})",
         HotkeySettings::Field::boardToggle, HotkeyBinding("H", {M::control})},
        {R"({"board_toggle_hotkey": "Ctrl+Alt+B"})", HotkeySettings::Field::boardToggle,
         HotkeyBinding("B", {M::control, M::alt})},
        {R"({"pointer_toggle_hotkey": "shift+ctrl+p"})", HotkeySettings::Field::pointerToggle,
         HotkeyBinding("P", {M::control})},
        {R"({"temporary_annotate_hold_hotkey": "Ctrl+Q"})",
         HotkeySettings::Field::temporaryAnnotateHold, HotkeyBinding("Space")},
        {R"({"temporary_annotate_hold_hotkey": "Ctrl+Shift+H"})",
         HotkeySettings::Field::temporaryAnnotateHold, HotkeyBinding("Space")},
        {R"({"temporary_annotate_hold_hotkey": {"key_code": 72, "requires_ctrl": true}})",
         HotkeySettings::Field::temporaryAnnotateHold, HotkeyBinding("H", {M::control})},
        {R"({"pen_hotkey": 42})", HotkeySettings::Field::pen, HotkeyBinding("1", {M::control})},
        {R"({"pen_hotkey": "Ctrl+A+B"})", HotkeySettings::Field::pen,
         HotkeyBinding("1", {M::control})},
        {R"({"pen_hotkey": {"key_code": null, "requires_alt": true}})", HotkeySettings::Field::pen,
         HotkeyBinding("1", {M::control})},
        {R"({"pen_hotkey": {"key_code": 44, "requires_alt": true}})", HotkeySettings::Field::pen,
         HotkeyBinding("1", {M::control})},
        {R"({"pen_hotkey": "Alt+F13"})", HotkeySettings::Field::pen,
         HotkeyBinding("F13", {M::alt})},
        {R"({"clear_hotkey": {"key_code": "0x30", "requires_meta": "true"}})",
         HotkeySettings::Field::clear, HotkeyBinding("0", {M::meta})},
    };
    for (const auto& c : cases) {
        const auto hotkeys = read(c.json).hotkeys();
        EXPECT_EQ(hotkeys.binding(c.field), c.expected) << c.json;
        // A bad or migrated binding must not disturb the others, so every other field is checked
        // against its default.
        for (const auto field : HotkeySettings::fields()) {
            if (field != c.field) {
                EXPECT_EQ(hotkeys.binding(field), HotkeySettings::defaultBinding(field)) << c.json;
            }
        }
    }
}

TEST(BoardSettingsJsonTest, BindingsWithoutATableCodeAreWrittenButReadBackAsTheDefault) {
    // Neither key survives a save. The comma is written as code 44, which the reader does not
    // accept, and TAB has no code to write, so it becomes null. Both fields then return to their
    // defaults.
    const auto settings = BoardSettings().copyWith(
        {.hotkeys = HotkeySettings().copyWith({.line = HotkeyBinding(",", {M::control}),
                                               .rectangle = HotkeyBinding("TAB", {M::alt})})});
    const Json map = settings.toJsonMap();
    EXPECT_EQ(map["line_hotkey"]["key_code"], 44);
    EXPECT_TRUE(map["rectangle_hotkey"]["key_code"].is_null());
    const auto back = BoardSettings::fromJsonMap(map);
    EXPECT_EQ(back.hotkeys(), HotkeySettings());
}

TEST(BoardSettingsJsonTest, UnknownTopLevelEntriesAreKeptInOrderAndWrittenFirst) {
    const auto settings = read(R"({
        "ink_opacity": 0.4,
        "zeta_plugin": {"list": [1, {"deep": true}], "n": null},
        "pen_thickness": 5,
        "alpha_flag": "kept",
        "pressure_curve": {"enabled": true, "ignored_inner": 1}
    })");
    // Known keys are taken out and the rest keep their relative order, although they were mixed in
    // the input.
    EXPECT_EQ(keysOf(settings.extras()), (std::vector<std::string>{"zeta_plugin", "alpha_flag"}));

    const Json map = settings.toJsonMap();
    const auto keys = keysOf(map);
    // 36 regular keys plus the two unknown ones. The unknown ones come first, ahead of
    // schema_version.
    ASSERT_EQ(keys.size(), 38u);
    EXPECT_EQ(keys[0], "zeta_plugin");
    EXPECT_EQ(keys[1], "alpha_flag");
    EXPECT_EQ(keys[2], "schema_version");
    EXPECT_EQ(map["zeta_plugin"].dump(), R"({"list":[1,{"deep":true}],"n":null})");
    // Preservation works at the top level alone: an unknown name inside a known record is dropped
    // on reading and cannot be written again.
    EXPECT_FALSE(map["pressure_curve"].contains("ignored_inner"));
    EXPECT_EQ(BoardSettings::fromJsonMap(map), settings);
}

TEST(BoardSettingsJsonTest, BrushPresetIdSelectsAPresetOfTheCatalogRead) {
    EXPECT_EQ(read(R"({"brush_preset_id": "pencil"})").brushPresetId(), "pencil");
    EXPECT_EQ(read(R"({"brush_preset_id": "pencil"})").brushPresets(),
              BrushPresetCatalog::builtIn().select("pencil"));
    // An id outside the catalog leaves the selection as it was, here the built-in default.
    EXPECT_EQ(read(R"({"brush_preset_id": "nope"})").brushPresetId(), "pressure-pen");

    // The block carries its own selection, "marker", so the checks below can tell which of the two
    // sources wins.
    Json block = BrushPresetCatalog::builtIn().select("marker").toJsonMap();
    // A braced list of pairs that each begin with a text becomes an object in this library, not an
    // array.
    Json file = {{"brush_presets", block}, {"brush_preset_id", "unknown"}};
    EXPECT_EQ(BoardSettings::fromJsonMap(file).brushPresetId(), "marker");
    // A known id overrides the selection stored in the block; the unknown one before it left
    // "marker" in place.
    file["brush_preset_id"] = "dry-brush";
    EXPECT_EQ(BoardSettings::fromJsonMap(file).brushPresetId(), "dry-brush");
    // An unusable block is replaced by the built-in catalog, and the separate id is still applied
    // to it.
    file["brush_presets"] = "not an object";
    EXPECT_EQ(BoardSettings::fromJsonMap(file).brushPresets(),
              BrushPresetCatalog::builtIn().select("dry-brush"));
}

}  // namespace
}  // namespace corvane
