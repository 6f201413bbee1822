/*
 * Covers how a patch of optional drawing fields is turned into new board settings. applyTo yields
 * either complete settings or nothing, so one bad value rejects the patch as a whole. The other
 * tests check which settings change, how copyWith merges fields, and which thickness field
 * withWidth picks for a tool.
 */
#include "app/preferences/DrawingPreferencesPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane {
namespace {

using Fields = DrawingPreferencesPatch::Fields;

TEST(DrawingPreferencesPatchTest, AnyUnusableFieldRefusesTheWholePatch) {
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Fields fields;
    };
    // Several cases sit just past a limit that the next test accepts: 0x100000000 is one above the
    // allowed colour 0xFFFFFFFF, and display index -2 is one below the allowed -1. NaN needs its
    // own cases because it compares false with everything, so a plain "less than or equal to zero"
    // check would let it through.
    const std::vector<Case> cases = {
        {"pen thickness 0", {.penThickness = 0.0}},
        {"pen thickness NaN", {.penThickness = nan}},
        {"pen thickness infinite", {.penThickness = infinity}},
        {"highlighter below 0", {.highlighterThickness = -1.0}},
        {"shape NaN", {.shapeThickness = nan}},
        {"eraser 0", {.eraserRadius = 0.0}},
        {"colour above 32 bits", {.inkColor = 0x100000000LL}},
        {"colour below 0", {.inkColor = -1}},
        {"display index -2", {.displayIndex = -2}},
        {"blank display id", {.preferredDisplayId = " \t "}},
        {"preset not in the catalog", {.brushPresetId = "no-such-brush"}},
    };
    const BoardSettings settings;
    for (const Case& c : cases) {
        // A usable field next to the bad one is not applied either.
        const auto patch = DrawingPreferencesPatch(c.fields).copyWith(
            {.background = BoardBackgroundMode::blackboard});
        EXPECT_EQ(patch.applyTo(settings), std::nullopt) << c.name;
    }
}

TEST(DrawingPreferencesPatchTest, AppliesThePresentFieldsAndLeavesTheRest) {
    // Code 4, "ellipse" and thickness 7.0 are set up front so that the checks below can tell a
    // kept value from one that was overwritten.
    const BoardSettings settings = BoardSettings().copyWith(
        {.defaultTool = 4, .defaultToolName = "ellipse", .penThickness = 7.0});

    // Takes values at the edge of what is accepted. The display id keeps its surrounding spaces:
    // blank ids are refused, but others aren't trimmed.
    const auto edges = DrawingPreferencesPatch({.background = BoardBackgroundMode::whiteboard,
                                                .inkColor = 0xFFFFFFFFLL,
                                                .shapeThickness = 0.5,
                                                .brushPresetId = "marker",
                                                .preferredDisplayId = " display-2 ",
                                                .displayIndex = -1})
                           .applyTo(settings);
    ASSERT_TRUE(edges);
    EXPECT_EQ(edges->backgroundMode(), 1);
    EXPECT_EQ(edges->inkColor(), 0xFFFFFFFFLL);
    EXPECT_EQ(edges->shapeThickness(), 0.5);
    EXPECT_EQ(edges->brushPresetId(), "marker");
    EXPECT_EQ(edges->preferredDisplayId(), " display-2 ");
    EXPECT_EQ(edges->displayIndex(), -1);
    EXPECT_EQ(edges->penThickness(), 7.0) << "absent fields stay";
    EXPECT_EQ(edges->defaultToolName(), "ellipse");

    // A tool without a legacy code keeps the settings' code; one with a code sets both.
    const auto arrow = DrawingPreferencesPatch({.tool = ToolKind::arrow}).applyTo(settings);
    ASSERT_TRUE(arrow);
    // The code still says 4 although the name is now "arrow", so the name has to be read first to
    // find the tool.
    EXPECT_EQ(arrow->defaultTool(), 4);
    EXPECT_EQ(arrow->defaultToolName(), "arrow");
    const auto laser = DrawingPreferencesPatch({.tool = ToolKind::laser}).applyTo(settings);
    ASSERT_TRUE(laser);
    EXPECT_EQ(laser->defaultTool(), 6);
    EXPECT_EQ(laser->defaultToolName(), "laser");

    // An empty patch is valid and gives back equal settings, not nullopt.
    EXPECT_EQ(DrawingPreferencesPatch().applyTo(settings), settings);
}

TEST(DrawingPreferencesPatchTest, FieldsOnceSetStayAndWidthsGoWhereTheToolKeepsThem) {
    // An absent field in copyWith means "leave as it is". Thickness 4.0 therefore survives the
    // explicit nullopt, while display index 2 is added beside it.
    const auto patch = DrawingPreferencesPatch({.inkColor = 0xFF00FF00LL, .penThickness = 4.0})
                           .copyWith({.penThickness = std::nullopt, .displayIndex = 2});
    EXPECT_EQ(patch.fields().inkColor, 0xFF00FF00LL);
    EXPECT_EQ(patch.fields().penThickness, 4.0) << "absent cannot clear";
    EXPECT_EQ(patch.fields().displayIndex, 2);

    const DrawingPreferencesPatch empty;
    // The laser has no width field, so the patch comes back unchanged. The calls below each start
    // from the same empty patch, and comparing whole field sets proves that no second field was
    // touched.
    EXPECT_EQ(empty.withWidth(ToolKind::laser, 9.0), empty);
    EXPECT_EQ(empty.withWidth(ToolKind::rectangle, 9.0).fields(), Fields{.shapeThickness = 9.0});
    EXPECT_EQ(empty.withWidth(ToolKind::arrow, 9.0).fields(), Fields{.shapeThickness = 9.0});
    EXPECT_EQ(empty.withWidth(ToolKind::highlighter, 9.0).fields(),
              Fields{.highlighterThickness = 9.0});
    EXPECT_EQ(empty.withWidth(ToolKind::eraser, 9.0).fields(), Fields{.eraserRadius = 9.0});
    // The numbered marker shares the pen's thickness field.
    EXPECT_EQ(empty.withWidth(ToolKind::numberedMarker, 9.0).fields(), Fields{.penThickness = 9.0});
}

}  // namespace
}  // namespace corvane
