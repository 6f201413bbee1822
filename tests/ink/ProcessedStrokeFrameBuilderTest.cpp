/*
 * Checks how brush settings and a list of dabs become one stroke frame: which command the brush
 * kind selects, how opacity is carried, and which rectangle counts as dirty. Dabs made by dabAt go
 * either through buildProcessedPressurePenFrame, whose labels and single command are read back, or
 * straight into dirtyBoundsForDabs, whose edges are compared with numbers worked out by hand. The
 * edge cases are an empty dab list, a zero radius, an aspect ratio below one, and NaN.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "ink/ProcessedStrokeFrameBuilder.h"

namespace corvane {
namespace {

// NaN compares unequal to everything, itself included, so results made from it are tested with
// std::isnan and not with EXPECT_DOUBLE_EQ.
constexpr double kFrameNaN = std::numeric_limits<double>::quiet_NaN();

// The fixed opacity of 0.5 differs from both 0.4 and 1.0, so a command that picked up a dab's own
// opacity would fail the brush kind table.
ProcessedInkDab dabAt(double x, double y, double radius, double aspectRatio = 1.0,
                      double rotation = 0.0) {
    ProcessedInkDab dab;
    dab.x = x;
    dab.y = y;
    dab.radius = radius;
    dab.aspectRatio = aspectRatio;
    dab.rotation = rotation;
    dab.opacity = 0.5;
    return dab;
}

// The comparison allows 4 ULPs, which absorbs rounding from the rotation and from 0.1. EXPECT
// instead of ASSERT lets all four edges report. A failure points at these lines and not at the
// caller, so a loop over cases needs a SCOPED_TRACE.
void expectBounds(const ProcessedStrokeBounds& bounds, double left, double top, double right,
                  double bottom) {
    EXPECT_DOUBLE_EQ(bounds.left, left);
    EXPECT_DOUBLE_EQ(bounds.top, top);
    EXPECT_DOUBLE_EQ(bounds.right, right);
    EXPECT_DOUBLE_EQ(bounds.bottom, bottom);
}

TEST(ProcessedStrokeFrameBuilderTest, CommandFollowsTheBrushKind) {
    struct Case {
        BrushKind kind;
        ProcessedBrushCommandKind commandKind;
        ProcessedBrushBlendMode blendMode;
        ProcessedStrokeCap cap;
        ProcessedStrokeJoin join;
        double opacity;  // of the command, with settings opacity 0.4
    };
    using K = ProcessedBrushCommandKind;
    using B = ProcessedBrushBlendMode;
    // Only the calligraphyPen row expects the settings opacity on the command; the others expect
    // 1.0. A new brush kind needs its own row, since the loop cannot notice a missing one.
    const Case cases[] = {
        {BrushKind::pressurePen, K::ribbon, B::sourceOver, ProcessedStrokeCap::round,
         ProcessedStrokeJoin::round, 1.0},
        {BrushKind::brushPen, K::ribbon, B::sourceOver, ProcessedStrokeCap::round,
         ProcessedStrokeJoin::round, 1.0},
        {BrushKind::calligraphyPen, K::calligraphyRibbon, B::sourceOver, ProcessedStrokeCap::round,
         ProcessedStrokeJoin::round, 0.4},
        {BrushKind::marker, K::marker, B::marker, ProcessedStrokeCap::square,
         ProcessedStrokeJoin::bevel, 1.0},
        {BrushKind::pencil, K::dab, B::sourceOver, ProcessedStrokeCap::round,
         ProcessedStrokeJoin::round, 1.0},
        {BrushKind::inkBrush, K::dab, B::sourceOver, ProcessedStrokeCap::round,
         ProcessedStrokeJoin::round, 1.0},
        {BrushKind::dryBrush, K::dab, B::sourceOver, ProcessedStrokeCap::round,
         ProcessedStrokeJoin::round, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(brushKindName(c.kind));
        PressurePenSettings settings;
        settings.brushKind = c.kind;
        settings.opacity = 0.4;
        // The ownership argument is left out, so the last check in the loop also pins its default.
        const ProcessedStrokeFrame frame = buildProcessedPressurePenFrame(
            0xFF102030, {dabAt(1, 2, 3), dabAt(4, 5, 6)}, 7, settings, "stroke-1");
        // front() on an empty list is undefined, so a wrong count has to stop here. ASSERT leaves
        // the whole test, and the remaining brush kinds are then not run.
        ASSERT_EQ(frame.commands().size(), 1u);
        const ProcessedBrushCommand& command = frame.commands().front();
        EXPECT_EQ(command.kind(), c.commandKind);
        EXPECT_EQ(command.blendMode(), c.blendMode);
        EXPECT_EQ(command.strokeCap(), c.cap);
        EXPECT_EQ(command.strokeJoin(), c.join);
        EXPECT_DOUBLE_EQ(command.opacity(), c.opacity);
        EXPECT_EQ(command.argbColor(), 0xFF102030);
        EXPECT_EQ(command.dabs().size(), 2u);
        EXPECT_EQ(frame.strokeId(), "stroke-1");
        EXPECT_EQ(frame.sequence(), 7);
        EXPECT_EQ(frame.frameOwnership(),
                  ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache);
    }
}

TEST(ProcessedStrokeFrameBuilderTest, CalligraphyOpacityIsClampedAndKeepsNaN) {
    PressurePenSettings settings;
    settings.brushKind = BrushKind::calligraphyPen;
    const std::pair<double, double> cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.25, 0.25}};
    for (const auto& [given, expected] : cases) {
        settings.opacity = given;
        const auto frame = buildProcessedPressurePenFrame(0, {dabAt(0, 0, 1)}, 0, settings, "s");
        EXPECT_DOUBLE_EQ(frame.commands().front().opacity(), expected) << given;
    }
    // NaN is neither below 0 nor above 1, so it has to come through the clamp unchanged instead of
    // turning into one end of the range.
    settings.opacity = kFrameNaN;
    const auto frame = buildProcessedPressurePenFrame(0, {dabAt(0, 0, 1)}, 0, settings, "s");
    EXPECT_TRUE(std::isnan(frame.commands().front().opacity()));
}

TEST(ProcessedStrokeFrameBuilderTest, NoDabsGiveAFrameWithoutCommandsAndAnEmptyRectangle) {
    PressurePenSettings settings;
    settings.brushKind = BrushKind::marker;
    // A stroke without dabs still yields a labelled frame. Its rectangle must be all zeros, not
    // the inverted one that a union started from extreme values would leave behind.
    const ProcessedStrokeFrame frame = buildProcessedPressurePenFrame(
        0xFF000000, {}, 3, settings, "empty",
        ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache);
    EXPECT_TRUE(frame.commands().empty());
    expectBounds(frame.dirtyBounds(), 0, 0, 0, 0);
    EXPECT_EQ(frame.strokeId(), "empty");
    EXPECT_EQ(frame.sequence(), 3);
    EXPECT_EQ(frame.coordinateSpace(), InkSampleCoordinateSpace::boardLogical);
    EXPECT_EQ(frame.inputAlphaFormat(), InkEngineAlphaFormat::straightSrgb);
    EXPECT_EQ(frame.outputAlphaFormat(), InkEngineAlphaFormat::premultipliedNative);
    EXPECT_EQ(frame.frameOwnership(),
              ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache);
}

TEST(ProcessedStrokeFrameBuilderTest, DirtyRectangleOfEllipseFootprints) {
    const double quarterTurn = std::numbers::pi / 2.0;
    struct Case {
        const char* name;
        std::vector<ProcessedInkDab> dabs;
        ProcessedStrokeBounds expected;
    };
    // Half extents are radius times aspect along the rotation and radius across it, each plus a
    // margin of 1. Radius 2 with aspect 2 gives 2 * 2 + 1 = 5 and 2 + 1 = 3, and a quarter turn
    // swaps them. Radius 0 counts as 0.1, so the top is 20 - 0.1 - 1 = 18.9. The union takes the
    // outermost edges: 10 + 2 + 1 = 13 on the right, -4 - 2 - 1 = -7 at the top.
    const Case cases[] = {
        {"aspect below one counts as one", {dabAt(0, 0, 2, 0.5)}, {-3, -3, 3, 3}},
        {"aspect two along the rotation", {dabAt(0, 0, 2, 2.0)}, {-5, -3, 5, 3}},
        {"aspect two turned a quarter", {dabAt(0, 0, 2, 2.0, quarterTurn)}, {-3, -5, 3, 5}},
        {"radius zero still widens by 0.1", {dabAt(10, 20, 0)}, {8.9, 18.9, 11.1, 21.1}},
        {"union of two dabs", {dabAt(0, 0, 1), dabAt(10, -4, 2)}, {-2, -7, 13, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessedStrokeBounds bounds = dirtyBoundsForDabs(c.dabs, false);
        expectBounds(bounds, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
}

TEST(ProcessedStrokeFrameBuilderTest, DirtyRectangleOfCalligraphyNibs) {
    // One dab is a square of its radius; more dabs are nib segments along their rotation.
    expectBounds(dirtyBoundsForDabs(std::vector{dabAt(10, 10, 3)}, true), 6, 6, 14, 14);
    // At rotation 0 the nibs lie flat, so x runs from 10 - 3 - 1 = 6 to 20 + 3 + 1 = 24, while y
    // gets only the margin, 10 - 1 to 10 + 1.
    expectBounds(dirtyBoundsForDabs(std::vector{dabAt(10, 10, 3), dabAt(20, 10, 3)}, true), 6, 9,
                 24, 11);
    // The 0.1 minimum of the ellipses does not apply to nib segments: radius 0 leaves just the
    // centres, and the margin alone gives 9 and 21.
    expectBounds(dirtyBoundsForDabs(std::vector{dabAt(10, 10, 0), dabAt(20, 10, 0)}, true), 9, 9,
                 21, 11);
}

TEST(ProcessedStrokeFrameBuilderTest, NaNDabMakesTheEdgesItReachesNaNWhereverItIs) {
    const std::vector<ProcessedInkDab> finite = {dabAt(0, 0, 1), dabAt(10, 10, 1)};
    // std::min and std::max return their first argument when either one is NaN, so a plain union
    // could keep or lose the NaN depending on dab order. Both positions must give the same answer.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "NaN dab first" : "NaN dab last");
        std::vector<ProcessedInkDab> dabs = finite;
        dabs.insert(first ? dabs.begin() : dabs.end(), dabAt(kFrameNaN, 5, 1));
        // Only x is NaN here. The dab spans y from 3 to 7, inside the -2 to 12 of the finite dabs,
        // so top and bottom stay theirs.
        const ProcessedStrokeBounds bounds = dirtyBoundsForDabs(dabs, false);
        EXPECT_TRUE(std::isnan(bounds.left));
        EXPECT_TRUE(std::isnan(bounds.right));
        EXPECT_DOUBLE_EQ(bounds.top, -2);
        EXPECT_DOUBLE_EQ(bounds.bottom, 12);

        dabs = finite;
        // A NaN radius enters the extent on both axes, so no edge may stay finite.
        dabs.insert(first ? dabs.begin() : dabs.end(), dabAt(5, 5, kFrameNaN));
        const ProcessedStrokeBounds sized = dirtyBoundsForDabs(dabs, false);
        EXPECT_TRUE(std::isnan(sized.left) && std::isnan(sized.top) && std::isnan(sized.right) &&
                    std::isnan(sized.bottom));
    }
}

}  // namespace
}  // namespace corvane
