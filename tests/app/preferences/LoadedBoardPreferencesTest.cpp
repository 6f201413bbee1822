/*
 * Checks how stored board settings, which may hold outdated or impossible values, become values
 * the drawing code can use. Each test fills BoardSettings fields, wraps them in
 * LoadedBoardPreferences and reads back a tool, background, opacity, lifetime, preset catalog or
 * style. Bad input leads to a nearby or default value, not to an error.
 */
#include "app/preferences/LoadedBoardPreferences.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LoadedBoardPreferencesTest, ToolAndBackgroundFallBackLeniently) {
    struct Case {
        std::optional<std::string> name;
        std::int64_t code;
        ToolKind tool;
    };
    // A known name wins over the code: "arrow" with code 0 gives the arrow. An unknown name falls
    // through to the code, so "Arrow" with 3 gives the rectangle. Codes outside the range go to an
    // end: 9 gives fadingPen, whose own code is 7, and -3 gives the pen.
    const std::vector<Case> cases = {
        {"arrow", 0, ToolKind::arrow},
        {"Arrow", 3, ToolKind::rectangle},  // names match in exact case only
        {std::nullopt, 9, ToolKind::fadingPen},
        {std::nullopt, -3, ToolKind::pen},
        {std::nullopt, 5, ToolKind::eraser},
    };
    for (const Case& c : cases) {
        BoardSettings::Fields fields;
        fields.defaultToolName = c.name;
        fields.defaultTool = c.code;
        EXPECT_EQ(LoadedBoardPreferences(BoardSettings(fields)).tool(), c.tool) << c.code;
    }
    const auto background = [](std::int64_t mode) {
        BoardSettings::Fields fields;
        fields.backgroundMode = mode;
        return LoadedBoardPreferences(BoardSettings(fields)).background();
    };
    // Modes are held to the nearest end as well: 5 becomes blackboard and -1 transparent.
    EXPECT_EQ(background(5), BoardBackgroundMode::blackboard);
    EXPECT_EQ(background(-1), BoardBackgroundMode::transparent);
    EXPECT_EQ(background(1), BoardBackgroundMode::whiteboard);
}

TEST(LoadedBoardPreferencesTest, OpacityAndLifetimesAreHeldToUsableValues) {
    const auto opacity = [](double value) {
        BoardSettings::Fields fields;
        fields.inkOpacity = value;
        return LoadedBoardPreferences(BoardSettings(fields)).globalOpacity();
    };
    EXPECT_DOUBLE_EQ(opacity(1.7), 1.0);
    EXPECT_DOUBLE_EQ(opacity(-0.2), 0.0);
    EXPECT_DOUBLE_EQ(opacity(0.4), 0.4);
    // The settings reader already drops non-finite reals; a value built in code still must not
    // reach the style.
    EXPECT_DOUBLE_EQ(opacity(std::nan("")), 0.85);

    // The count is in microseconds, so the fallback of 3'000'000 is three seconds.
    const auto laser = [](double milliseconds) {
        BoardSettings::Fields fields;
        fields.laserTrailLifetimeMs = milliseconds;
        return LoadedBoardPreferences(BoardSettings(fields)).laserLifetime().count();
    };
    EXPECT_EQ(laser(0), 3'000'000);
    EXPECT_EQ(laser(-5), 3'000'000);
    // Too large a value takes the fallback, like zero and negative ones, instead of being cut to
    // the maximum.
    EXPECT_EQ(laser(1e300), 3'000'000);
    EXPECT_EQ(laser(1500.5), 1'501'000) << "halves go to the next whole millisecond";
    EXPECT_EQ(laser(250.4), 250'000);
    // This many milliseconds is 9223372036854776000 microseconds, slightly above the signed 64-bit
    // maximum of 9223372036854775807. The result must stop at Duration::max() and not overflow.
    EXPECT_EQ(laser(9223372036854776.0), Duration::max().count()) << "the largest allowed";
}

TEST(LoadedBoardPreferencesTest, TheHighlighterTakesTheFirstMarkerPreset) {
    const LoadedBoardPreferences defaults{BoardSettings()};
    EXPECT_EQ(defaults.catalogFor(ToolKind::pen).selectedPresetId(), "pressure-pen");
    EXPECT_EQ(defaults.catalogFor(ToolKind::highlighter).selectedPresetId(), "marker");

    // A catalog holding just the pencil leaves the highlighter no marker to pick, so it gets the
    // catalog unchanged, selection included.
    const BrushPresetCatalog withoutMarkers("pencil",
                                            {*BrushPresetCatalog::builtIn().presetById("pencil")});
    BoardSettings::Fields fields;
    fields.brushPresets = withoutMarkers;
    const LoadedBoardPreferences noMarker{BoardSettings(fields)};
    EXPECT_EQ(noMarker.catalogFor(ToolKind::highlighter), withoutMarkers);
}

TEST(LoadedBoardPreferencesTest, StylesTakeTheirToolsWidthColourAndOpacity) {
    BoardSettings::Fields fields;
    fields.inkColor = -1;  // wraps to opaque white
    fields.inkOpacity = 0.5;
    fields.shapeThickness = 0.0;  // unusable: the default
    fields.eraserRadius = 20.0;
    const LoadedBoardPreferences preferences{BoardSettings(fields)};
    const auto rectangle = preferences.styleFor(ToolKind::rectangle);
    EXPECT_EQ(rectangle->argbColor(), 0xFFFFFFFF);
    EXPECT_DOUBLE_EQ(rectangle->thickness(), 3.0);
    EXPECT_DOUBLE_EQ(preferences.styleFor(ToolKind::eraser)->thickness(), 20.0);
    EXPECT_DOUBLE_EQ(preferences.styleFor(ToolKind::laser)->thickness(), 2.0);
    const auto highlighter = preferences.styleFor(ToolKind::highlighter);
    EXPECT_DOUBLE_EQ(highlighter->thickness(), 10.0);
    // 0.65 times the global 0.5 gives 0.325.
    EXPECT_DOUBLE_EQ(highlighter->opacity(), 0.65 * 0.5) << "the marker preset's opacity, scaled";

    // Unlike -1, this value isn't wrapped to its low 32 bits, which would give white again; it
    // falls back to 0xFFFF0000.
    fields.inkColor = 0x1FFFFFFFF;  // beyond 32 bits
    EXPECT_EQ(LoadedBoardPreferences(BoardSettings(fields)).styleFor(ToolKind::pen)->argbColor(),
              0xFFFF0000);
    EXPECT_EQ(LoadedBoardPreferences::legacyCodeFor(ToolKind::fadingPen), 7);
    // The arrow has no legacy code, so settings can identify it by name alone.
    EXPECT_FALSE(LoadedBoardPreferences::legacyCodeFor(ToolKind::arrow).has_value());
}

}  // namespace
}  // namespace corvane
