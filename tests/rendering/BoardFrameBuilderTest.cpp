/*
 * Checks how a board session, the item being drawn and a laser trail become one render frame at a
 * given instant. The builder gives the frame a background, commands for the session's items,
 * commands for the current item and effect commands for the laser. Time enters only as an
 * argument, so the tests reach the fading and expiry limits exactly, without waiting. Styles and
 * primitives are also checked on their own, through paintStyleFor and renderPrimitiveOf.
 */
#include "rendering/BoardFrameBuilder.h"

#include <chrono>
#include <type_traits>

#include <gtest/gtest.h>

#include "RenderingTestItems.h"

namespace corvane {
namespace {

// The two lifetimes of a frame cannot stand in for each other, nor a bare duration for either.
static_assert(!std::is_convertible_v<LaserTrailLifetime, FadingInkLifetime>);
static_assert(!std::is_convertible_v<FadingInkLifetime, LaserTrailLifetime>);
// These traits look at implicit conversion only. Naming the type, as in FadingInkLifetime(3s),
// still works, so a call has to say which lifetime it passes.
static_assert(!std::is_convertible_v<Duration, FadingInkLifetime>);
static_assert(!std::is_convertible_v<Duration, LaserTrailLifetime>);

using namespace std::chrono_literals;
using testing::atMillis;
using testing::brushStyle;
using testing::sampleAtTime;
using testing::sessionWith;
using testing::strokeOf;

// Both lifetimes are 3 seconds, so the limits in the tests below lie at an age of 3000 ms. Without
// the optional arguments the frame has neither an item in progress nor a laser trail.
BoardRenderFrame frameOf(const BoardSession& session, Instant now,
                         const BoardItemPtr& current = nullptr,
                         const std::shared_ptr<const LaserTrail>& trail = nullptr) {
    return BoardFrameBuilder().buildFrame(session, {640, 480}, current, FadingInkLifetime(3s),
                                          trail, LaserTrailLifetime(3s), now);
}

// The session is empty, and there is no current item and no trail, so the three command lists must
// stay empty while the background is still filled in.
TEST(BoardFrameBuilderTest, BackgroundFollowsTheSessionsModeAndTheCanvasSize) {
    const std::pair<BoardBackgroundMode, std::uint32_t> cases[] = {
        {BoardBackgroundMode::transparent, 0x00000000u},
        {BoardBackgroundMode::whiteboard, 0xFFFFFFFFu},
        {BoardBackgroundMode::blackboard, 0xFF101411u},
    };
    for (const auto& [mode, color] : cases) {
        const BoardRenderFrame frame = frameOf(*sessionWith({}, mode), atMillis(0));
        EXPECT_EQ(frame.background().color.value(), color);
        EXPECT_EQ(frame.background().size.width, 640.0);
        EXPECT_EQ(frame.background().size.height, 480.0);
        EXPECT_TRUE(frame.itemCommands().empty());
        EXPECT_TRUE(frame.currentItemCommands().empty());
        EXPECT_TRUE(frame.effectCommands().empty());
    }
}

TEST(BoardFrameBuilderTest, ItemsOfEveryToolGetCommandsExceptExpiredFadingInk) {
    const auto pen = brushStyle(BrushKind::pressurePen);
    const auto fading = strokeOf({sampleAtTime(0, 0, atMillis(0))}, pen, ToolKind::fadingPen, "f");
    const auto eraserItem = strokeOf({sampleAtTime(0, 0, atMillis(0))}, pen, ToolKind::eraser, "e");
    const auto marker = testing::markerOf({1, 1}, 2, 10, pen);
    const auto session = sessionWith({fading, eraserItem, marker});

    // An age equal to the lifetime does not yet count as expired: the ink has reached opacity 0
    // but keeps its command, and the items stay in board order. The item checks compare pointers,
    // so the command must refer to the very item of the session.
    const BoardRenderFrame atEnd = frameOf(*session, atMillis(3000));
    ASSERT_EQ(atEnd.itemCommands().size(), 3u);
    EXPECT_EQ(atEnd.itemCommands()[0].item, fading);
    EXPECT_DOUBLE_EQ(atEnd.itemCommands()[0].style.opacity, 0.0);  // faded out, still drawn
    EXPECT_EQ(atEnd.itemCommands()[1].item, eraserItem);
    EXPECT_EQ(atEnd.itemCommands()[2].item, marker);

    // One tick past the lifetime the faded stroke loses its command, and the eraser item moves up
    // to index 0. Code that matches commands to items must therefore use the item and not the
    // index.
    const BoardRenderFrame later = frameOf(*session, atMillis(3000) + Duration{1});
    ASSERT_EQ(later.itemCommands().size(), 2u);
    EXPECT_EQ(later.itemCommands()[0].item, eraserItem);

    // The stroke being drawn keeps its full opacity.
    const BoardRenderFrame drawing = frameOf(*BoardSession::newBoard(), atMillis(60'000), fading);
    // The stroke is passed as the current item of an empty board and is 60 seconds old, twenty
    // lifetimes. It neither fades nor expires, so a slow stroke does not vanish under the pen.
    ASSERT_EQ(drawing.currentItemCommands().size(), 1u);
    EXPECT_EQ(drawing.currentItemCommands()[0].item, fading);
    EXPECT_DOUBLE_EQ(drawing.currentItemCommands()[0].style.opacity, 1.0);
}

TEST(BoardFrameBuilderTest, PaintStyleResolvesColourCapAndForm) {
    const auto marker =
        brushStyle(BrushKind::marker, 5.0, {.argbColor = 0x7F00FF00, .opacity = 0.8});
    const auto samples = testing::lineSamples(0, 0, 10, 0, 2);
    const BoardPaintStyle highlighter = BoardFrameBuilder::paintStyleFor(
        *strokeOf(samples, marker, ToolKind::highlighter), 3s, atMillis(0), false);
    // The colour keeps its own alpha of 0x7F, and the opacity travels beside it as a separate
    // number. The two are not multiplied together at this stage.
    EXPECT_EQ(highlighter.color.value(), 0x7F00FF00u);
    // The factor of 0.35 is applied once, giving 0.28. Counting it for both the marker brush and
    // the highlighter tool would give 0.098.
    EXPECT_DOUBLE_EQ(highlighter.opacity, 0.8 * 0.35);
    EXPECT_EQ(highlighter.capPolicy, StrokeCapPolicy::square);
    EXPECT_EQ(highlighter.brushForm, BrushRenderForm::marker);
    EXPECT_DOUBLE_EQ(highlighter.thickness, 5.0);

    const BoardPaintStyle penMarker =
        BoardFrameBuilder::paintStyleFor(*strokeOf(samples, marker), 3s, atMillis(0), false);
    // Without the highlighter tool being asked for, the same brush gives the same 0.28, so the
    // reduction is tied to the marker brush.
    EXPECT_DOUBLE_EQ(penMarker.opacity, 0.8 * 0.35);

    // A shape takes thickness and colour from a brush but not its marker look: the same brush
    // gives round caps, a solid form and the full 0.8.
    const BoardPaintStyle shape = BoardFrameBuilder::paintStyleFor(
        *testing::shapeOf(ShapeKind::rectangle, {0, 0}, {1, 1}, marker), 3s, atMillis(0), false);
    EXPECT_EQ(shape.capPolicy, StrokeCapPolicy::round);
    EXPECT_EQ(shape.brushForm, BrushRenderForm::solid);
    EXPECT_DOUBLE_EQ(shape.opacity, 0.8);
}

// A run is a series of neighbouring points with the same id. Each run of two or more becomes a
// path, and the newest point becomes the head, which comes last so that it is painted over the
// paths.
TEST(BoardFrameBuilderTest, LaserRunsBecomePathsFollowedByTheHead) {
    const auto empty = BoardSession::newBoard();
    const auto abb = LaserTrail::empty()
                         ->addPoint({0, 0}, atMillis(0), "A")
                         ->addPoint({10, 0}, atMillis(0), "B")
                         ->addPoint({20, 5}, atMillis(1500), "B");
    const BoardRenderFrame frame = frameOf(*empty, atMillis(1500), nullptr, abb);
    ASSERT_EQ(frame.effectCommands().size(), 2u);
    const BoardEffectRenderCommand& path = frame.effectCommands()[0];
    EXPECT_EQ(path.primitive, BoardEffectPrimitive::laserTrailPath);
    // The run of A has a single point and gives no path. The path holds the two B points only, so
    // the laser is not joined from (0, 0) to (10, 0) across the change of id.
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.point.x(), 10.0);
    EXPECT_EQ(path.points[1].x(), 20.0);
    // At 1500 ms the older B point has 0.5 left and the new one 1.0, and the path takes their
    // mean.
    EXPECT_DOUBLE_EQ(path.opacity, 0.75);  // ages half the lifetime and 0
    EXPECT_EQ(path.color.value(), 0xFFFF2D2Du);
    EXPECT_EQ(path.width, 8.0);
    const BoardEffectRenderCommand& head = frame.effectCommands()[1];
    EXPECT_EQ(head.primitive, BoardEffectPrimitive::laserTrailHead);
    EXPECT_EQ(head.point.x(), 20.0);
    // The head goes by the age of the newest point alone, so it stays at full opacity while the
    // path behind it has started to fade.
    EXPECT_DOUBLE_EQ(head.opacity, 1.0);
    EXPECT_TRUE(head.points.empty());

    // A, B: no run of two, but a head.
    const auto ab = LaserTrail::empty()
                        ->addPoint({0, 0}, atMillis(0), "A")
                        ->addPoint({10, 0}, atMillis(0), "B");
    const BoardRenderFrame single = frameOf(*empty, atMillis(0), nullptr, ab);
    ASSERT_EQ(single.effectCommands().size(), 1u);
    EXPECT_EQ(single.effectCommands()[0].primitive, BoardEffectPrimitive::laserTrailHead);
    EXPECT_EQ(single.effectCommands()[0].point.x(), 10.0);

    // Pruned first: once only the newest point is young enough, only the head is left; once
    // every point is older than the lifetime, nothing.
    const BoardRenderFrame pruned = frameOf(*empty, atMillis(3001), nullptr, abb);
    // At 3001 ms the first two points are 3001 ms old and go, while the third is 1501 ms old and
    // stays. At 4501 ms the third has reached 3001 ms as well.
    ASSERT_EQ(pruned.effectCommands().size(), 1u);
    EXPECT_EQ(pruned.effectCommands()[0].primitive, BoardEffectPrimitive::laserTrailHead);
    EXPECT_TRUE(frameOf(*empty, atMillis(4501), nullptr, abb).effectCommands().empty());
}

// Each item names the drawing it stands for; a shape by its own kind, whatever tool drew it.
TEST(BoardFrameBuilderTest, EachItemNamesItsPrimitive) {
    const auto style = brushStyle(BrushKind::pressurePen);
    // The rectangle is built with the line tool on purpose: an answer taken from the tool would be
    // wrong in that row.
    const struct {
        BoardItemPtr item;
        BoardRenderPrimitive expected;
    } cases[] = {
        {strokeOf({sampleAtTime(1, 1, atMillis(0))}, style), BoardRenderPrimitive::stroke},
        {testing::shapeOf(ShapeKind::line, {0, 0}, {9, 9}, style), BoardRenderPrimitive::line},
        {testing::shapeOf(ShapeKind::arrow, {0, 0}, {9, 9}, style), BoardRenderPrimitive::arrow},
        {testing::shapeOf(ShapeKind::rectangle, {0, 0}, {9, 9}, style, ToolKind::line),
         BoardRenderPrimitive::rectangle},
        {testing::shapeOf(ShapeKind::ellipse, {0, 0}, {9, 9}, style),
         BoardRenderPrimitive::ellipse},
        {testing::textOf({5, 5}, "note", 18, style), BoardRenderPrimitive::textAnnotation},
        {testing::markerOf({5, 5}, 3, 12, style), BoardRenderPrimitive::numberedMarker},
    };
    for (const auto& c : cases) {
        // The printed number tells which row failed, since all rows share this one check.
        EXPECT_EQ(renderPrimitiveOf(*c.item), c.expected) << static_cast<int>(c.expected);
    }
}

}  // namespace
}  // namespace corvane
