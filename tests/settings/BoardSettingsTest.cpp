/*
 * Checks the settings value types in memory: copying with changes, equality and hashing, and the
 * choice of the default tool. Each test starts from default settings, a field record or a small
 * JSON object, derives a changed copy and compares it with the source, which stays as it was.
 * Equality follows meaning more than storage, so key case, modifier order and the order of unknown
 * entries do not count, and equal values are expected to have equal hashes.
 */
#include "settings/BoardSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

using M = HotkeyModifier;
using Json = nlohmann::ordered_json;

TEST(BoardSettingsTest, CopyWithNothingGivenIsEqual) {
    const BoardSettings settings;
    EXPECT_EQ(settings.copyWith({}), settings);
    EXPECT_EQ(settings.copyWith({}).hash(), settings.hash());
}

TEST(BoardSettingsTest, CopyWithBrushPresetIdSelectsOnlyPresetsOfTheCatalog) {
    const BoardSettings settings;
    const auto marker = settings.copyWith({.brushPresetId = "marker"});
    EXPECT_EQ(marker.brushPresetId(), "marker");
    EXPECT_EQ(marker.brushPresets().selectedPresetId(), "marker");
    // Selecting changes the chosen id and leaves the preset list alone.
    EXPECT_EQ(marker.brushPresets().presets(), settings.brushPresets().presets());

    // An unknown id keeps the current selection and does not reset it to the default: "marker"
    // stays here, while the untouched settings stay at "pressure-pen".
    const auto unknown = marker.copyWith({.brushPresetId = "no-such-brush"});
    EXPECT_EQ(unknown.brushPresetId(), "marker");
    EXPECT_EQ(settings.copyWith({.brushPresetId = "no-such-brush"}).brushPresetId(),
              "pressure-pen");
}

TEST(BoardSettingsTest, CopyWithReplacesOnlyWhatIsGivenAndSharesTheExtras) {
    const auto original = BoardSettings::fromJsonMap(Json::parse(
        R"({"ink_opacity": 0.5, "laser_trail_lifetime_ms": 1500, "fading_ink_lifetime_ms": 20,
            "preferred_display_id": "display-2", "future_key": [1, 2]})"));
    const auto hotkeys =
        HotkeySettings().with(HotkeySettings::Field::undo, HotkeyBinding("Y", {M::control}));

    // The source has non-default values in several other fields and an unknown key. A copy that
    // rebuilt them from defaults would lose them, and the next save would drop future_key.
    const auto changed = original.copyWith({.hotkeys = hotkeys});

    EXPECT_EQ(changed.hotkeys(), hotkeys);
    EXPECT_EQ(changed.inkOpacity(), 0.5);
    EXPECT_EQ(changed.laserTrailLifetimeMs(), 1500.0);
    EXPECT_EQ(changed.fadingInkLifetimeMs(), 20.0);
    EXPECT_EQ(changed.preferredDisplayId(), "display-2");
    EXPECT_EQ(changed.sharedExtras(), original.sharedExtras());
    EXPECT_NE(changed, original);

    // Designated initialisers must follow the declaration order of the fields, so new entries have
    // to be inserted in their proper place.
    const auto drawing = original.copyWith({.backgroundMode = 2,
                                            .defaultToolName = "laser",
                                            .inkColor = 0xFF00FF00,
                                            .penThickness = 6.5,
                                            .eraserRadius = 30.0});
    EXPECT_EQ(drawing.backgroundMode(), 2);
    EXPECT_EQ(drawing.defaultToolName(), "laser");
    EXPECT_EQ(drawing.inkColor(), 0xFF00FF00);
    EXPECT_EQ(drawing.penThickness(), 6.5);
    EXPECT_EQ(drawing.eraserRadius(), 30.0);
    EXPECT_EQ(drawing.highlighterThickness(), original.highlighterThickness());
    EXPECT_EQ(drawing.hotkeys(), original.hotkeys());
}

TEST(BoardSettingsTest, HotkeySettingsAreComparedWithoutRegardToKeyCaseOrModifierOrder) {
    const HotkeySettings defaults;
    EXPECT_EQ(defaults.snapshot(), defaults);
    // "SPACE" equals the default "Space", so key names compare without regard to case.
    EXPECT_EQ(defaults.with(HotkeySettings::Field::temporaryAnnotateHold, HotkeyBinding("SPACE")),
              defaults);

    const auto a = defaults.copyWith({.pen = HotkeyBinding("P", {M::control, M::alt})});
    const auto b = defaults.copyWith({.pen = HotkeyBinding("p", {M::alt, M::control})});
    EXPECT_EQ(a, b);
    // Equal values need equal hashes, otherwise a hashed container would treat them as different.
    // The hash therefore has to ignore case and modifier order too.
    EXPECT_EQ(a.hash(), b.hash());
    // The order is ignored in comparisons but kept in storage, so the modifiers come back as they
    // were given.
    EXPECT_EQ(a.snapshot().pen().modifiers(), (std::vector<M>{M::control, M::alt}));

    const auto settingsA = BoardSettings().copyWith({.hotkeys = a});
    const auto settingsB = BoardSettings().copyWith({.hotkeys = b});
    EXPECT_EQ(settingsA, settingsB);
    EXPECT_EQ(settingsA.hash(), settingsB.hash());
}

TEST(BoardSettingsTest, ActionMapHoldsTheSeventeenBindingsInFieldOrder) {
    const auto map = HotkeySettings().asActionMap();
    ASSERT_EQ(map.size(), 17u);
    EXPECT_EQ(map.front().first, "boardToggle");
    EXPECT_EQ(map.front().second, HotkeyBinding("H", {M::control}));
    // Positions follow field order, so a binding inserted before this one shifts index 14. The
    // hold key is also the one checked here that has no modifiers.
    EXPECT_EQ(map[14].first, "temporaryAnnotateHold");
    EXPECT_EQ(map[14].second.key(), "Space");
    EXPECT_TRUE(map[14].second.modifiers().empty());
    EXPECT_EQ(map.back().first, "clear");
    EXPECT_EQ(map.back().second, HotkeyBinding("0", {M::control}));
}

TEST(BoardSettingsTest, NaNMakesAValueUnequalToEverythingIncludingItself) {
    BoardSettings::Fields fields;
    fields.inkOpacity = std::numeric_limits<double>::quiet_NaN();
    const BoardSettings settings(fields);
    // NaN differs from itself under floating-point rules, and the comparison passes that on even
    // for one and the same object. No shortcut for identical objects may hide it.
    EXPECT_FALSE(settings == settings);
    EXPECT_NE(settings, BoardSettings());
}

TEST(BoardSettingsTest, ExtrasCompareAsMapsWhateverTheirOrder) {
    // ordered_json stores its entries as a sequence, so order has to be disregarded on purpose, at
    // the nested level as well. The third value differs in one inner number and must be unequal.
    const auto a = BoardSettings::fromJsonMap(Json::parse(R"({"x": {"p": 1, "q": 2}, "y": 3})"));
    const auto b = BoardSettings::fromJsonMap(Json::parse(R"({"y": 3, "x": {"q": 2, "p": 1}})"));
    const auto c = BoardSettings::fromJsonMap(Json::parse(R"({"y": 3, "x": {"q": 2, "p": 5}})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, c);
    EXPECT_NE(a, BoardSettings());
}

TEST(BoardSettingsTest, EmptyOptionalTextsAreAbsent) {
    BoardSettings::Fields fields;
    // The constructor turns empty texts into absent ones, so these settings equal the defaults and
    // not a separate "empty" variant.
    fields.preferredDisplayId = "";
    fields.defaultToolName = "";
    const BoardSettings settings(fields);
    EXPECT_FALSE(settings.preferredDisplayId());
    EXPECT_FALSE(settings.defaultToolName());
    EXPECT_EQ(settings, BoardSettings());
}

TEST(BoardSettingsTest, DefaultToolNameWinsOverTheLegacyCodeWhenItNamesATool) {
    // Codes 0 to 7 name tools, while 8 and -1 give none. A valid name beats the code, so 0 with
    // "arrow" is the arrow. Names are case-sensitive: "Arrow" is not recognised and code 5
    // decides, giving the eraser. With "bogus" and 9 both sources fail and there is no tool.
    const struct {
        std::int64_t code;
        std::optional<std::string> name;
        std::optional<ToolKind> tool;
    } cases[] = {
        {0, std::nullopt, ToolKind::pen},       {3, std::nullopt, ToolKind::rectangle},
        {7, std::nullopt, ToolKind::fadingPen}, {8, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},       {0, "arrow", ToolKind::arrow},
        {5, "Arrow", ToolKind::eraser},         {9, "bogus", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto settings =
            BoardSettings().copyWith({.defaultTool = c.code, .defaultToolName = c.name});
        EXPECT_EQ(settings.defaultToolKind(), c.tool) << c.code << " " << c.name.value_or("-");
    }
}

}  // namespace
}  // namespace corvane
