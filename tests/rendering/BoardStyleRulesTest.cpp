/*
 * Checks the rules that turn a board item, its brush style and a point in time into the numbers
 * used for painting: opacity, thickness and rotation. Each test builds items with the shared
 * helpers and compares a rule's result with a value worked out by hand. Time is handed to the
 * rules as an instant, so fading is tested without waiting or reading a clock.
 */
#include "rendering/BoardStyleRules.h"

#include <chrono>
#include <numbers>

#include <gtest/gtest.h>

#include "RenderingTestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::atMillis;
using testing::brushStyle;
using testing::penSample;
using testing::sampleAtTime;
using testing::strokeOf;

// For strokes, either the highlighter tool or a marker brush brings in 0.35, and having both still
// gives 0.35, not 0.35 * 0.35 = 0.1225. For shapes the tool alone decides, so a marker brush
// leaves the factor at 1.
TEST(BoardStyleRulesTest, HighlightFactorAppliesOnceToHighlighterItemsAndMarkerStrokes) {
    const auto pen = brushStyle(BrushKind::pressurePen);
    const auto marker = brushStyle(BrushKind::marker);
    const auto samples = testing::lineSamples(0, 0, 10, 0, 2);
    struct Case {
        const char* name;
        BoardItemPtr item;
        double factor;
    };
    const Case cases[] = {
        {"pen stroke", strokeOf(samples, pen), 1.0},
        {"highlighter stroke", strokeOf(samples, pen, ToolKind::highlighter), 0.35},
        {"marker-brush pen stroke", strokeOf(samples, marker), 0.35},
        {"marker-brush highlighter stroke", strokeOf(samples, marker, ToolKind::highlighter), 0.35},
        {"highlighter shape",
         testing::shapeOf(ShapeKind::line, {0, 0}, {1, 1}, pen, ToolKind::highlighter), 0.35},
        {"shape with a marker-brush style",
         testing::shapeOf(ShapeKind::line, {0, 0}, {1, 1}, marker, ToolKind::line), 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(BoardStyleRules::highlightFactor(*c.item), c.factor) << c.name;
    }
}

TEST(BoardStyleRulesTest, EffectiveOpacityMultipliesItemStyleAndHighlight) {
    const auto style = brushStyle(BrushKind::marker, 4.0, {.opacity = 0.8});
    const auto item =
        strokeOf(testing::lineSamples(0, 0, 10, 0, 2), style, ToolKind::highlighter, "s", 0.5);
    // The product is 0.14. This stroke is a highlighter with a marker brush, so counting the
    // factor twice would give 0.049.
    EXPECT_DOUBLE_EQ(BoardStyleRules::effectiveOpacity(*item, 3s, atMillis(0), false),
                     0.5 * 0.8 * 0.35);
}

TEST(BoardStyleRulesTest, FadingInkFadesUntilItsLifetimeAndThenExpires) {
    // Fades from its last sample at 1000 ms.
    const auto stroke =
        strokeOf({sampleAtTime(0, 0, atMillis(0)), sampleAtTime(5, 0, atMillis(1000))},
                 brushStyle(BrushKind::pressurePen), ToolKind::fadingPen);
    // The last sample at 1000 ms plus the 3 s lifetime. At 2500 ms half of that lifetime has
    // passed, hence 0.5.
    const Instant end = atMillis(4000);
    EXPECT_DOUBLE_EQ(BoardStyleRules::baseOpacity(*stroke, 3s, atMillis(2500), false), 0.5);
    EXPECT_DOUBLE_EQ(BoardStyleRules::baseOpacity(*stroke, 3s, end, false), 0.0);
    // Opacity reaches 0 at the end itself, but expiry begins one tick later: the limit is
    // inclusive.
    EXPECT_FALSE(BoardStyleRules::isExpiredFadingInk(*stroke, 3s, end));
    EXPECT_TRUE(BoardStyleRules::isExpiredFadingInk(*stroke, 3s, end + Duration{1}));
    // The stroke being drawn does not fade, however old its samples are.
    EXPECT_DOUBLE_EQ(BoardStyleRules::baseOpacity(*stroke, 3s, atMillis(60'000), true), 1.0);
    // A pen stroke never expires.
    const auto pen =
        strokeOf(testing::lineSamples(0, 0, 10, 0, 2), brushStyle(BrushKind::pressurePen));
    EXPECT_FALSE(BoardStyleRules::isExpiredFadingInk(*pen, 3s, atMillis(60'000)));
}

TEST(BoardStyleRulesTest, StrokeThicknessFollowsThePeakPressureClamped) {
    struct Case {
        std::vector<InkInputSample> samples;
        double thickness;
    };
    // Thickness is the style's 4.0 times the highest pressure, held between 0.25 and 2; samples
    // without pressure count as 1. In the second case the peak of 1.5 gives 6.0, where the mean of
    // 1.0 would give 4.0.
    const Case cases[] = {
        {{sampleAtTime(0, 0, atMillis(0)), sampleAtTime(1, 0, atMillis(1))}, 4.0},  // no pressure
        {{penSample(0, 0, 0.5), penSample(1, 0, 1.5)}, 6.0},
        {{penSample(0, 0, 0.1)}, 1.0},  // at least 0.25
        {{penSample(0, 0, 7.0)}, 8.0},  // at most 2
    };
    for (const Case& c : cases) {
        const auto stroke = strokeOf(c.samples, brushStyle(BrushKind::pressurePen, 4.0));
        EXPECT_DOUBLE_EQ(BoardStyleRules::thickness(*stroke), c.thickness);
    }
    // A marker item takes the style's thickness of 3.0; the 16.0 given to markerOf plays no part.
    const auto marker = testing::markerOf({0, 0}, 1, 16.0, brushStyle(BrushKind::pressurePen, 3.0));
    EXPECT_DOUBLE_EQ(BoardStyleRules::thickness(*marker), 3.0);
}

TEST(BoardStyleRulesTest, RotationIsConvertedToRadians) {
    EXPECT_DOUBLE_EQ(
        BoardStyleRules::rotationRadians(*ToolStyle::create({.rotationDegrees = 90.0})),
        std::numbers::pi / 2.0);
}

}  // namespace
}  // namespace corvane
