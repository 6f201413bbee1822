/*
 * Paints boards onto a canvas that records its calls, then checks which operations arrived, in
 * what order and with which paint. Saved items come from the session, while the stroke being
 * drawn, the laser trail and the ink lifetime are passed as paint options. The instant is an
 * argument as well, so the age of ink is exact in each test.
 */
#include "rendering/CustomPainterBoardRenderer.h"

#include <chrono>

#include <gtest/gtest.h>

#include "RecordingCanvas.h"
#include "RenderingTestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Op = testing::RecordingCanvas::Op;
using testing::atMillis;
using testing::brushStyle;
using testing::RecordingCanvas;
using testing::sampleAtTime;
using testing::sessionWith;
using testing::strokeOf;

// Keeps just the kind of each call, so that a whole painting order can be compared with one list.
std::vector<Op> opsOf(const RecordingCanvas& canvas) {
    std::vector<Op> ops;
    for (const auto& call : canvas.calls) {
        ops.push_back(call.op);
    }
    return ops;
}

TEST(CustomPainterBoardRendererTest, PaintsBackgroundItemsCurrentItemAndLaserInOrder) {
    const auto style = brushStyle(BrushKind::pressurePen, 4.0);
    const auto session =
        sessionWith({testing::shapeOf(ShapeKind::rectangle, {0, 0}, {10, 10}, style),
                     testing::markerOf({20, 20}, 3, 10, style)},
                    BoardBackgroundMode::whiteboard);
    // The draft is not in the session; it reaches the renderer as currentItem and must land above
    // the saved items and below the laser.
    const auto draft = strokeOf(testing::lineSamples(0, 0, 10, 0, 2), style);
    // Both points carry 0 ms and the painting happens at 0 ms, so no part of the trail has aged
    // when its calls are counted.
    const auto trail =
        LaserTrail::empty()->addPoint({0, 0}, atMillis(0), "l")->addPoint({5, 5}, atMillis(0), "l");
    RecordingCanvas canvas;
    CustomPainterBoardRenderer().paint(canvas, {300, 200}, *session, atMillis(0),
                                       {.currentItem = draft, .laserTrail = trail});
    EXPECT_EQ(opsOf(canvas), (std::vector<Op>{Op::rect,                          // background
                                              Op::rect,                          // rectangle item
                                              Op::circle, Op::circle, Op::text,  // marker
                                              Op::path,                          // draft stroke
                                              Op::path, Op::path, Op::path, Op::path,  // laser line
                                              Op::circle, Op::circle, Op::circle}));   // laser head
    // The background comes first, since anything painted before it would be covered by its opaque
    // white. It spans the full 300 x 200 passed to paint().
    const auto& background = canvas.calls[0];
    EXPECT_EQ(background.paint.style, PaintStyle::fill);
    EXPECT_EQ(background.paint.color.value(), 0xFFFFFFFFu);
    EXPECT_EQ(background.rect.right, 300.0);
    EXPECT_EQ(background.rect.bottom, 200.0);
}

TEST(CustomPainterBoardRendererTest, TransparentBoardPaintsNoBackground) {
    RecordingCanvas canvas;
    CustomPainterBoardRenderer().paint(canvas, {300, 200}, *BoardSession::newBoard(), atMillis(0));
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(CustomPainterBoardRendererTest, DefaultsLeaveOutFadingInkOlderThanThreeSeconds) {
    const auto fading = strokeOf(testing::lineSamples(0, 0, 10, 0, 2),
                                 brushStyle(BrushKind::pressurePen), ToolKind::fadingPen);
    const auto session = sessionWith({fading});
    RecordingCanvas young;
    // The last moment at which the ink is kept: its newest sample lies at 10 ms and the default
    // lifetime is 3000 ms. The stroke still makes one call here, and one millisecond later it
    // makes none.
    CustomPainterBoardRenderer().paint(young, {100, 100}, *session, atMillis(3010));
    EXPECT_EQ(young.calls.size(), 1u);
    RecordingCanvas old;
    CustomPainterBoardRenderer().paint(old, {100, 100}, *session, atMillis(3011));
    EXPECT_TRUE(old.calls.empty());
    // A longer lifetime keeps it.
    RecordingCanvas longer;
    CustomPainterBoardRenderer().paint(longer, {100, 100}, *session, atMillis(3011),
                                       {.fadingInkLifetime = 10s});
    EXPECT_EQ(longer.calls.size(), 1u);
}

TEST(CustomPainterBoardRendererTest, BasePaintUsesTheCapPolicyAndRoundJoins) {
    BoardPaintStyle style;
    // Opacity scales the colour's alpha and leaves red, green and blue alone: 0.5 * 255 = 127.5,
    // rounded up to 128, which is the 0x80 expected below.
    style.color = ArgbColor(0xFF336699u);
    style.opacity = 0.5;
    // 7.25 has an exact float value, so the width can be compared without a tolerance.
    style.thickness = 7.25;
    style.capPolicy = StrokeCapPolicy::square;
    const CanvasPaint square = CustomPainterBoardRenderer::basePaintFor(style);
    EXPECT_EQ(square.style, PaintStyle::stroke);
    EXPECT_EQ(square.cap, StrokeCap::square);
    EXPECT_EQ(square.join, StrokeJoin::round);
    EXPECT_EQ(square.strokeWidth, 7.25f);
    EXPECT_EQ(square.color.value(), 0x80336699u);
    EXPECT_TRUE(square.antiAlias);
    style.capPolicy = StrokeCapPolicy::round;
    EXPECT_EQ(CustomPainterBoardRenderer::basePaintFor(style).cap, StrokeCap::round);
    EXPECT_TRUE(CustomPainterBoardRenderer() == CustomPainterBoardRenderer());
}

}  // namespace
}  // namespace corvane
