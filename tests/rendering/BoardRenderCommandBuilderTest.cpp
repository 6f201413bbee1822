/*
 * Checks how a board session is turned into the ordered list of commands that draws one frame. The
 * expected list begins with a begin and a clear command and ends with a commit; between them come
 * stored items in session order, the stroke being drawn, and a laser trail as an effect. Time is
 * passed in as a number, so expiry of fading ink and laser points can be tested to the exact
 * limit. Further tests look at the style worked out for an item and at who owns a stroke's
 * samples.
 */
#include "rendering/BoardRenderCommandBuilder.h"

#include <chrono>
#include <numbers>

#include <gtest/gtest.h>

#include "RenderingTestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = BoardRenderCommandKind;
using testing::atMillis;
using testing::brushStyle;
using testing::sampleAtTime;
using testing::sessionWith;
using testing::strokeOf;

// Reduces the list to its kinds in the same order, so one comparison covers count, order and type
// together.
std::vector<Kind> kindsOf(const BoardRenderCommandList& commands) {
    std::vector<Kind> kinds;
    for (const auto& command : commands) {
        kinds.push_back(command->kind());
    }
    return kinds;
}

// Both lifetimes are fixed at three seconds, which the expiry tests below count on. Without
// further arguments the frame is built at time zero with no stroke in progress and no laser trail.
BoardRenderCommandList build(const BoardSession& session, Instant now = atMillis(0),
                             const BoardItemPtr& current = nullptr,
                             const std::shared_ptr<const LaserTrail>& trail = nullptr) {
    return BoardRenderCommandBuilder::instance().build(session, FadingInkLifetime(3s),
                                                       LaserTrailLifetime(3s), now, current, trail);
}

TEST(BoardRenderCommandBuilderTest, AnEmptySessionGivesTheThreeFrameCommands) {
    const auto commands = build(*BoardSession::newBoard());
    EXPECT_EQ(kindsOf(commands),
              (std::vector<Kind>{Kind::beginFrame, Kind::clear, Kind::commitFrame}));
    for (const auto& command : commands) {
        EXPECT_EQ(command->layer(), RenderCommandLayer::frame);
    }
    // This compares pointers, not contents: the commit command is one shared object that can be
    // reused in each frame.
    EXPECT_EQ(commands.back(), CommitFrameCommand::instance());
}

TEST(BoardRenderCommandBuilderTest, ItemsBecomeCommandsInOrderSkippingEraserAndLaserItems) {
    const auto pen = brushStyle(BrushKind::pressurePen);
    const auto samples = testing::lineSamples(0, 0, 10, 0, 3);
    // Nine items go in and seven draw commands come out. The tool decides what is skipped, not the
    // item's type: the line drawn with the laser tool is dropped, while the other line is kept.
    const auto session = sessionWith({
        strokeOf(samples, pen, ToolKind::eraser),
        testing::shapeOf(ShapeKind::arrow, {0, 0}, {5, 5}, pen),
        strokeOf(samples, pen),
        testing::shapeOf(ShapeKind::line, {0, 0}, {5, 5}, pen, ToolKind::laser),
        testing::shapeOf(ShapeKind::rectangle, {0, 0}, {5, 5}, pen),
        testing::shapeOf(ShapeKind::ellipse, {0, 0}, {5, 5}, pen),
        testing::shapeOf(ShapeKind::line, {0, 0}, {5, 5}, pen),
        testing::textOf({0, 0}, "hi", 20, pen),
        testing::markerOf({0, 0}, 1, 16, pen),
    });
    const auto commands = build(*session);
    EXPECT_EQ(kindsOf(commands),
              (std::vector<Kind>{Kind::beginFrame, Kind::clear, Kind::drawArrow, Kind::drawStroke,
                                 Kind::drawRectangle, Kind::drawEllipse, Kind::drawLine,
                                 Kind::drawText, Kind::drawNumberedMarker, Kind::commitFrame}));
    // The loop passes over the two opening commands and the closing commit, which belong to the
    // frame layer. Writing i + 1 < size() avoids subtracting from an unsigned size.
    for (std::size_t i = 2; i + 1 < commands.size(); ++i) {
        EXPECT_EQ(commands[i]->layer(), RenderCommandLayer::storedItem);
    }
}

TEST(BoardRenderCommandBuilderTest, StoredStrokesOwnACopyWhileTheCurrentStrokeSharesItsSamples) {
    const auto style = brushStyle(BrushKind::brushPen, 6.0);
    const auto stored = strokeOf({sampleAtTime(3, 4, atMillis(0))}, style, ToolKind::pen, "stored");
    const auto current =
        strokeOf(testing::lineSamples(0, 0, 9, 9, 5), style, ToolKind::pen, "draft");
    // The five commands are begin, clear, the stored stroke, the current stroke and commit. The
    // current stroke comes after the stored one, so it is painted on top.
    const auto commands = build(*sessionWith({stored}), atMillis(0), current);
    ASSERT_EQ(commands.size(), 5u);

    const DrawStrokeCommand* storedCommand = commands[2]->asDrawStroke();
    ASSERT_NE(storedCommand, nullptr);
    EXPECT_EQ(storedCommand->id(), "stored");
    EXPECT_EQ(storedCommand->layer(), RenderCommandLayer::storedItem);
    EXPECT_FALSE(storedCommand->isCurrentInput());
    ASSERT_EQ(storedCommand->samples().size(), 1u);
    EXPECT_EQ(storedCommand->samples()[0].x(), 3.0);
    // The addresses differ although the values match, so the command has its own list and does not
    // refer to the item's.
    EXPECT_NE(storedCommand->sampleList().get(), &stored->samples());

    const DrawStrokeCommand* currentCommand = commands[3]->asDrawStroke();
    ASSERT_NE(currentCommand, nullptr);
    EXPECT_EQ(currentCommand->layer(), RenderCommandLayer::currentInput);
    EXPECT_TRUE(currentCommand->isCurrentInput());
    // Here the addresses are equal: no sample is copied for the stroke in progress, however long
    // it has grown.
    EXPECT_EQ(currentCommand->sampleList().get(), &current->samples());
}

TEST(BoardRenderCommandBuilderTest, FadingInkIsDrawnUntilTheEndOfItsLifetime) {
    const auto fading = strokeOf({sampleAtTime(0, 0, atMillis(0)), sampleAtTime(5, 5, atMillis(0))},
                                 brushStyle(BrushKind::pressurePen), ToolKind::fadingPen);
    const auto session = sessionWith({fading});
    const Instant end = atMillis(3000);
    // The limit is inclusive. At exactly 3000 ms the stroke still adds a fourth command; one clock
    // tick later just the three frame commands remain.
    EXPECT_EQ(build(*session, end).size(), 4u);
    EXPECT_EQ(build(*session, end + Duration{1}).size(), 3u);
    // The stroke being drawn is never checked for expiry and keeps its full opacity.
    const auto commands = build(*BoardSession::newBoard(), atMillis(60'000), fading);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_DOUBLE_EQ(commands[2]->asDrawStroke()->style().opacity, 1.0);
}

TEST(BoardRenderCommandBuilderTest, StyleResolvesOpacityThicknessFormAndRotation) {
    const auto style = brushStyle(BrushKind::marker, 4.0,
                                  {.argbColor = 0x80112233,
                                   .opacity = 0.5,
                                   .startTaper = 0.1,
                                   .endTaper = 0.2,
                                   .velocityOpacity = 0.3,
                                   .footprintAspectRatio = 1.5,
                                   .rotationDegrees = 90.0,
                                   .hardness = 0.6,
                                   .grain = 0.7});
    // The highest pressure scales the thickness: 4.0 × 1.5 = 6.0. The second sample's 0.5 has no
    // influence on it.
    const auto stroke = strokeOf({testing::penSample(0, 0, 1.5), testing::penSample(4, 0, 0.5)},
                                 style, ToolKind::highlighter);
    const RenderStrokeStyle resolved =
        BoardRenderCommandBuilder::styleFor(*stroke, 3s, atMillis(0), false);
    // The colour keeps its own alpha of 0x80. Opacity travels beside it as a separate factor and
    // is not multiplied in at this stage.
    EXPECT_EQ(resolved.argbColor, 0x80112233);
    // The stroke has both the highlighter tool and the marker brush. If each brought its own
    // factor, the result would be 0.5 × 0.35 × 0.35 instead of 0.175.
    EXPECT_DOUBLE_EQ(resolved.opacity, 0.5 * 0.35);  // highlighter and marker: 0.35 once
    EXPECT_DOUBLE_EQ(resolved.thickness, 6.0);
    EXPECT_EQ(resolved.brushForm, RenderBrushForm::marker);
    // The style stores degrees, the resolved style radians, so 90 becomes π / 2.
    EXPECT_DOUBLE_EQ(resolved.rotation, std::numbers::pi / 2.0);
    EXPECT_DOUBLE_EQ(resolved.startTaper, 0.1);
    EXPECT_DOUBLE_EQ(resolved.endTaper, 0.2);
    EXPECT_DOUBLE_EQ(resolved.velocityOpacity, 0.3);
    EXPECT_DOUBLE_EQ(resolved.footprintAspectRatio, 1.5);
    EXPECT_DOUBLE_EQ(resolved.hardness, 0.6);
    EXPECT_DOUBLE_EQ(resolved.grain, 0.7);

    // A shape never takes the marker factor or form.
    const auto shape = testing::shapeOf(ShapeKind::line, {0, 0}, {1, 1}, style);
    // The same style is used with a shape. It has no pen pressure, so the thickness stays at 4.0,
    // and the form is solid even though the brush is a marker.
    const RenderStrokeStyle shapeStyle =
        BoardRenderCommandBuilder::styleFor(*shape, 3s, atMillis(0), false);
    EXPECT_EQ(shapeStyle.brushForm, RenderBrushForm::solid);
    EXPECT_DOUBLE_EQ(shapeStyle.opacity, 0.5);
    EXPECT_DOUBLE_EQ(shapeStyle.thickness, 4.0);
}

TEST(BoardRenderCommandBuilderTest, BrushFormsFollowTheBrushKindIndex) {
    for (const BrushKind kind : kAllBrushKinds) {
        // The two enums must list their values in the same order. Adding or moving a value in just
        // one of them breaks this check or the round trip below.
        EXPECT_EQ(static_cast<int>(renderBrushFormFor(kind)), static_cast<int>(kind));
        EXPECT_EQ(brushKindFor(renderBrushFormFor(kind)), kind);
    }
}

TEST(BoardRenderCommandBuilderTest, ALaserTrailGivesOneCommandWhenARunOfTwoPointsSurvives) {
    const auto empty = BoardSession::newBoard();
    // The last argument names the run a point belongs to. Points a, b and c each stand alone, so
    // there is no pair to join and no command is made.
    auto trail = LaserTrail::empty()
                     ->addPoint({0, 0}, atMillis(0), "a")
                     ->addPoint({1, 0}, atMillis(1000), "b")
                     ->addPoint({2, 0}, atMillis(1000), "c");
    EXPECT_EQ(build(*empty, atMillis(1000), nullptr, trail).size(), 3u);
    // addPoint returns a new trail, so the result has to be assigned. The second point of run c
    // makes the first run that can be drawn.
    trail = trail->addPoint({3, 0}, atMillis(1000), "c");
    const auto commands = build(*empty, atMillis(1000), nullptr, trail);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[2]->kind(), Kind::drawLaserTrail);
    EXPECT_EQ(commands[2]->layer(), RenderCommandLayer::effect);
    // Once its points have expired there is nothing to draw.
    EXPECT_EQ(build(*empty, atMillis(5000), nullptr, trail).size(), 3u);
}

}  // namespace
}  // namespace corvane
