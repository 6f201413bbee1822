/*
 * Checks how the laser pointer's effect commands become layered canvas calls. Two helpers build a
 * head or a path command, the painter draws it onto a RecordingCanvas, and the tests read the
 * layers back in paint order. Later calls cover earlier ones, so the blurred glow has to come
 * first and the bright centre last. The smoothing of a path is checked directly on the geometry
 * that pathFromPoints returns.
 */
#include "rendering/BoardEffectPainter.h"

#include <cmath>

#include <gtest/gtest.h>

#include "RecordingCanvas.h"

namespace corvane {
namespace {

using Op = testing::RecordingCanvas::Op;
using Verb = CanvasPath::Verb;
using testing::RecordingCanvas;

// Colour and width stay at the command's defaults, so the sizes expected below hold only for those
// defaults.
BoardEffectRenderCommand head(double opacity) {
    BoardEffectRenderCommand command;
    command.primitive = BoardEffectPrimitive::laserTrailHead;
    command.point = {40, 30};
    command.opacity = opacity;
    return command;
}

BoardEffectRenderCommand path(std::vector<BoardPoint> points, double opacity) {
    BoardEffectRenderCommand command;
    command.primitive = BoardEffectPrimitive::laserTrailPath;
    // Calling front() on an empty vector is undefined, hence the fallback. The first point must
    // also be read before the vector is moved into the command below.
    command.point = points.empty() ? BoardPoint{0, 0} : points.front();
    command.opacity = opacity;
    command.points = std::move(points);
    return command;
}

TEST(BoardEffectPainterTest, HeadIsABlurredGlowACoreAndAHotCentre) {
    RecordingCanvas canvas;
    BoardEffectPainter::instance().paintLaserHead(canvas, head(1.0));
    ASSERT_EQ(canvas.calls.size(), 3u);
    struct Expected {
        double radius;
        std::uint32_t color;
        bool blurred;
    };
    const Expected expected[] = {
        {12.0, 0x59FF2D2Du, true},  // 0.35 of an opaque red: alpha 89
        {4.8, 0xFFFF6B1Au, false},
        {2.24, 0xFFFFF0C7u, false},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& call = canvas.calls[i];
        EXPECT_EQ(call.op, Op::circle);
        EXPECT_EQ(call.from.x(), 40.0);
        EXPECT_DOUBLE_EQ(call.radius, expected[i].radius);
        EXPECT_EQ(call.paint.style, PaintStyle::fill);
        EXPECT_EQ(call.paint.color.value(), expected[i].color);
        EXPECT_EQ(call.paint.blurSigma.has_value(), expected[i].blurred);
    }
    // The value is optional, so this comparison also fails if the blur is not set.
    EXPECT_EQ(canvas.calls[0].paint.blurSigma, 5.0);

    RecordingCanvas faded;
    BoardEffectPainter::instance().paintLaserHead(faded, head(0.0));
    for (const auto& call : faded.calls) {
        EXPECT_EQ(call.paint.color.alpha(), 0);
    }
}

TEST(BoardEffectPainterTest, LineIsFourRoundStrokesWithAGlowUnderneath) {
    RecordingCanvas canvas;
    BoardEffectPainter::instance().paintLaserPathCommand(canvas, path({{0, 0}, {50, 0}}, 0.5));
    ASSERT_EQ(canvas.calls.size(), 4u);
    struct Expected {
        std::uint32_t rgb;
        double opacity;
        float width;
    };
    const Expected expected[] = {{0xFF2D2D, 0.28, 20.8f},
                                 {0x350404, 0.82, 9.2f},
                                 {0xFF6B1A, 0.72, 4.64f},
                                 {0xFFE1A6, 0.5, 1.76f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& call = canvas.calls[i];
        EXPECT_EQ(call.op, Op::path);
        EXPECT_EQ(call.path.verbs(), (std::vector<Verb>{Verb::move, Verb::line}));
        EXPECT_EQ(call.paint.style, PaintStyle::stroke);
        EXPECT_EQ(call.paint.cap, StrokeCap::round);
        EXPECT_EQ(call.paint.join, StrokeJoin::round);
        EXPECT_EQ(call.paint.strokeWidth, expected[i].width);
        EXPECT_EQ(call.paint.color.value() & 0x00FFFFFFu, expected[i].rgb);
        // Each layer's own opacity is multiplied by the command's 0.5 before rounding, which gives
        // alphas of 36, 105, 92 and 64 from the glow up to the centre line.
        EXPECT_EQ(call.paint.color.alpha(), std::lround(255.0 * expected[i].opacity * 0.5)) << i;
    }
    EXPECT_EQ(canvas.calls[0].paint.blurSigma, 6.0);
    EXPECT_FALSE(canvas.calls[1].paint.blurSigma.has_value());
}

TEST(BoardEffectPainterTest, ThreePointsCurveThroughTheMidpoint) {
    const CanvasPath curve = BoardEffectPainter::pathFromPoints({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(curve.verbs(), (std::vector<Verb>{Verb::move, Verb::quad, Verb::line}));
    // The middle point (10, 0) is only the control point of the curve, which ends at (10, 5),
    // halfway to the last point. A straight line then reaches (10, 10), so the path still ends
    // exactly on the newest point.
    EXPECT_EQ(curve.points(), (std::vector<CanvasPath::Point>{{0, 0}, {10, 0}, {10, 5}, {10, 10}}));

    RecordingCanvas canvas;
    // One point makes no line, so nothing is painted, not even a dot.
    BoardEffectPainter::instance().paintLaserPathCommand(canvas, path({{3, 3}}, 1.0));
    EXPECT_TRUE(canvas.calls.empty());
}

}  // namespace
}  // namespace corvane
