/*
 * Paints single strokes onto a canvas that records its calls, then checks the recorded paths,
 * lines, circles and paints against values worked out by hand. Each stroke passes through the same
 * style and base paint steps that the renderer uses, so pressure and the marker factor are already
 * included in what is compared. The tests go from strokes of one sample through plain lines and
 * filled ribbons to brushes that add fibres, bristles or streaks. Some helpers, such as the taper
 * factor, the smoothed path and the tangent, are also called directly.
 */
#include "rendering/BoardStrokePainter.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "RecordingCanvas.h"
#include "RenderingTestItems.h"
#include "rendering/BoardFrameBuilder.h"
#include "rendering/CustomPainterBoardRenderer.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Op = testing::RecordingCanvas::Op;
using Verb = CanvasPath::Verb;
using testing::atMillis;
using testing::brushStyle;
using testing::lineSamples;
using testing::RecordingCanvas;
using testing::sampleAtTime;
using testing::strokeOf;

// The ink is fully opaque, so a painted alpha below 255 comes straight from the opacity factors:
// alpha = factor × 255, rounded.
constexpr std::uint32_t kInk = 0xFF2040E0u;

// Paints a stroke the way the renderer does and returns what it drew.
RecordingCanvas paintStroke(const std::shared_ptr<const StrokeItem>& stroke) {
    // The style is resolved at time zero as for a stored item, and the base paint is derived from
    // that style. Both must come from the same stroke, or width and colour would not match the
    // samples.
    const BoardPaintStyle style = BoardFrameBuilder::paintStyleFor(*stroke, 3s, atMillis(0), false);
    RecordingCanvas canvas;
    BoardStrokePainter::instance().paintStroke(
        canvas, *stroke, CustomPainterBoardRenderer::basePaintFor(style), style);
    return canvas;
}

std::shared_ptr<const StrokeItem> stroke(BrushKind kind, std::vector<InkInputSample> samples,
                                         double thickness = 10.0, ToolStyle::Fields fields = {}) {
    // The test ink replaces a colour set in the given fields, so a test can't choose its own
    // colour through them; the other fields go through unchanged.
    fields.argbColor = kInk;
    return strokeOf(std::move(samples), brushStyle(kind, thickness, std::move(fields)));
}

TEST(BoardStrokePainterTest, OneSampleIsAFilledDotOfHalfTheWidthButAtLeastOne) {
    for (const BrushKind kind : kAllBrushKinds) {
        // The radius is half the thickness but not below 1: thickness 1.0 would give 0.5 and is
        // raised to 1.0, while 12.0 gives 6.0.
        for (const auto& [thickness, radius] : {std::pair{1.0, 1.0}, std::pair{12.0, 6.0}}) {
            const RecordingCanvas canvas =
                paintStroke(stroke(kind, {sampleAtTime(5, 7, atMillis(0))}, thickness));
            ASSERT_EQ(canvas.calls.size(), 1u);
            const auto& dot = canvas.calls[0];
            EXPECT_EQ(dot.op, Op::circle);
            EXPECT_DOUBLE_EQ(dot.radius, radius);
            EXPECT_EQ(dot.from.x(), 5.0);
            EXPECT_EQ(dot.paint.style, PaintStyle::fill);
            // The marker brush takes the 0.35 factor (alpha 89).
            const std::uint32_t expected =
                kind == BrushKind::marker ? ((kInk & 0x00FFFFFFu) | 0x59000000u) : kInk;
            EXPECT_EQ(dot.paint.color.value(), expected);
        }
    }
    // A stroke without samples is allowed and simply paints nothing.
    EXPECT_TRUE(paintStroke(stroke(BrushKind::pressurePen, {})).calls.empty());
}

TEST(BoardStrokePainterTest, SolidStrokeIsAStraightPolylineWithTheBasePaint) {
    const RecordingCanvas canvas =
        paintStroke(stroke(BrushKind::pressurePen, lineSamples(0, 0, 30, 40, 2), 3.0));
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& call = canvas.calls[0];
    // Two samples leave nothing to smooth, so the path is one straight line from the first to the
    // last.
    EXPECT_EQ(call.path.verbs(), (std::vector<Verb>{Verb::move, Verb::line}));
    EXPECT_EQ(call.path.points()[1], (CanvasPath::Point{30, 40}));
    EXPECT_EQ(call.paint.style, PaintStyle::stroke);
    EXPECT_EQ(call.paint.cap, StrokeCap::round);
    EXPECT_EQ(call.paint.join, StrokeJoin::round);
    EXPECT_EQ(call.paint.strokeWidth, 3.0f);
    EXPECT_EQ(call.paint.color.value(), kInk);
}

TEST(BoardStrokePainterTest, MarkerHasSquareCapsBevelJoinsAndIgnoresSpeed) {
    // Very fast, with a velocity opacity: the marker does not lighten.
    const RecordingCanvas canvas = paintStroke(
        stroke(BrushKind::marker, lineSamples(0, 0, 5000, 0, 4, 1), 8.0, {.velocityOpacity = 2.0}));
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& call = canvas.calls[0];
    // Four samples give one move and three straight lines: the marker joins its samples directly
    // and does not round the corners.
    EXPECT_EQ(call.path.verbs(),
              (std::vector<Verb>{Verb::move, Verb::line, Verb::line, Verb::line}));
    EXPECT_EQ(call.paint.cap, StrokeCap::square);
    EXPECT_EQ(call.paint.join, StrokeJoin::bevel);
    EXPECT_EQ(call.paint.strokeWidth, 8.0f);
    EXPECT_EQ(call.paint.color.alpha(), 89);  // the 0.35 marker factor, nothing more
}

TEST(BoardStrokePainterTest, TaperFactorRisesAndFallsLinearlyWithAFloor) {
    struct Case {
        double t, start, end, expected;
    };
    const Case cases[] = {
        {0.5, 0.0, 0.0, 1.0},     {0.0, 0.5, 0.0, 0.08}, {0.0, 0.2, 0.0, 0.08},
        {0.1, 0.2, 0.0, 0.5},     {0.2, 0.2, 0.0, 1.0},  {1.0, 0.2, 0.0, 1.0},
        {1.0, 0.0, 0.25, 0.08},   {0.9, 0.0, 0.25, 0.4}, {0.5, 0.001, 0.0, 1.0},  // taper >= 0.01
        {0.005, 0.001, 0.0, 0.5}, {0.5, 3.0, 0.0, 0.5},                           // taper <= 1
    };
    for (const Case& c : cases) {
        // Near the start the factor is t / start, near the end (1 - t) / end, and never below
        // 0.08. So t = 0.1 with start 0.2 gives 0.5, and t = 0.9 with end 0.25 gives 0.4. A taper
        // of 0.001 is raised to 0.01, so t = 0.005 gives 0.5; one of 3.0 is cut to 1, so t = 0.5
        // gives 0.5.
        EXPECT_NEAR(BoardStrokePainter::taperFactor(c.t, c.start, c.end), c.expected, 1e-12)
            << c.t << " " << c.start << " " << c.end;
    }
}

TEST(BoardStrokePainterTest, TaperedRibbonHalfWidthFollowsTaperAndPressure) {
    // Eleven samples along x; the normal points to +y. Thickness 10, no pressure (p = 1):
    // half width = taper(t) × 10 × (0.72 + 0.34) / 2.
    const RecordingCanvas canvas = paintStroke(
        stroke(BrushKind::brushPen, lineSamples(0, 0, 100, 0, 11), 10.0, {.startTaper = 0.2}));
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& ribbon = canvas.calls[0];
    EXPECT_EQ(ribbon.paint.style, PaintStyle::fill);
    // One move, ten lines along the left side, eleven for the right side including the crossing at
    // the far end, then the close.
    ASSERT_EQ(ribbon.path.verbs().size(), 1u + 10u + 11u + 1u);
    EXPECT_EQ(ribbon.path.verbs().back(), Verb::close);
    const auto& points = ribbon.path.points();
    // With t = i / 10 and a start taper of 0.2, sample 0 sits on the floor of 0.08, sample 1 gets
    // 0.1 / 0.2 = 0.5, and from sample 2 on the ribbon has its full half width of 5.3.
    const double expected[] = {0.08, 0.5, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (std::size_t i = 0; i < 11; ++i) {
        const double half = expected[i] * 10.0 * 1.06 / 2.0;
        EXPECT_NEAR(points[i].y, half, 1e-9) << i;        // left side, in order
        // The outline runs out along the left and back along the right, so its 22 points pair up
        // as i and 21 - i around the same sample.
        EXPECT_NEAR(points[21 - i].y, -half, 1e-9) << i;  // right side, reversed
        EXPECT_NEAR(points[i].x, 10.0 * static_cast<double>(i), 1e-9);
    }

    // Pressure 0.5 narrows it: 0.72 + 0.17.
    const RecordingCanvas pressed =
        paintStroke(stroke(BrushKind::brushPen,
                           {testing::penSample(0, 0, 0.5), testing::penSample(10, 0, 0.5)}, 10.0));
    // The effective thickness is scaled by the peak pressure (0.5): T = 5.
    EXPECT_NEAR(pressed.calls[0].path.points()[0].y, 5.0 * 0.89 / 2.0, 1e-9);
}

TEST(BoardStrokePainterTest, RibbonWithoutDirectionDrawsNothing) {
    const auto sameSpot = std::vector<InkInputSample>{sampleAtTime(4, 4, atMillis(0)),
                                                      sampleAtTime(4, 4, atMillis(5)),
                                                      sampleAtTime(4, 4, atMillis(9))};
    // Samples that all lie on one spot have no direction and so no side to widen towards. This
    // differs from a stroke with a single sample, which is painted as a dot.
    EXPECT_TRUE(paintStroke(stroke(BrushKind::brushPen, sameSpot)).calls.empty());
    // Full grain must not bring streaks back when the ribbon itself could not be drawn.
    EXPECT_TRUE(
        paintStroke(stroke(BrushKind::inkBrush, sameSpot, 10.0, {.grain = 1.0})).calls.empty());
}

TEST(BoardStrokePainterTest, RibbonFillLightensWithSpeed) {
    const auto onePxPerMs = lineSamples(0, 0, 50, 0, 6, 10);
    // At 1 px per ms and a velocity opacity of 1.0 the factor is 1 / (1 × 1 + 1) = 0.5, and 127.5
    // rounds up to 128. With 0.0 speed has no effect and the ink stays at 255.
    EXPECT_EQ(paintStroke(stroke(BrushKind::brushPen, onePxPerMs, 6.0, {.velocityOpacity = 1.0}))
                  .calls[0]
                  .paint.color.alpha(),
              128);
    EXPECT_EQ(paintStroke(stroke(BrushKind::brushPen, onePxPerMs, 6.0, {.velocityOpacity = 0.0}))
                  .calls[0]
                  .paint.color.alpha(),
              255);
}

TEST(BoardStrokePainterTest, CalligraphyNibFollowsTheStrokeTurnedByAnEighthOrAFixedAngle) {
    // A horizontal stroke; T × aspect × (0.2 + 0.05) = 10 × 2 × 0.25 = 5.
    const auto horizontal = lineSamples(0, 0, 40, 0, 3);
    const RecordingCanvas following = paintStroke(
        stroke(BrushKind::calligraphyPen, horizontal, 10.0, {.footprintAspectRatio = 2.0}));
    ASSERT_EQ(following.calls.size(), 1u);
    const auto& outline = following.calls[0];
    EXPECT_EQ(outline.paint.style, PaintStyle::fill);
    EXPECT_EQ(outline.paint.color.value(), kInk);
    // Smoothed left side (move, quad, line), a line to the last right point, the smoothed right
    // side backwards (quad, line), close.
    EXPECT_EQ(outline.path.verbs(),
              (std::vector<Verb>{Verb::move, Verb::quad, Verb::line, Verb::line, Verb::quad,
                                 Verb::line, Verb::close}));
    // The nib reaches 5 to each side of the sample. Turned 45 degrees from the horizontal stroke,
    // that is 5 × √2 / 2, about 3.54, in both x and y, measured from the first sample at the
    // origin.
    const double diagonal = 5.0 * std::numbers::sqrt2 / 2.0;
    EXPECT_NEAR(outline.path.points()[0].x, diagonal, 1e-9);
    EXPECT_NEAR(outline.path.points()[0].y, diagonal, 1e-9);

    // A fixed rotation of 90 degrees keeps the nib vertical, whatever the direction.
    const RecordingCanvas fixed =
        paintStroke(stroke(BrushKind::calligraphyPen, lineSamples(0, 0, 30, 30, 2), 10.0,
                           {.footprintAspectRatio = 2.0, .rotationDegrees = 90.0}));
    EXPECT_NEAR(fixed.calls[0].path.points()[0].x, 0.0, 1e-9);
    EXPECT_NEAR(fixed.calls[0].path.points()[0].y, 5.0, 1e-9);
}

TEST(BoardStrokePainterTest, PencilDrawsFibresOnlyAboveAGrainOf005) {
    const auto samples = lineSamples(0, 0, 60, 0, 4);
    // The limit is exclusive: a grain of exactly 0.05 still paints the core line alone.
    const RecordingCanvas plain =
        paintStroke(stroke(BrushKind::pencil, samples, 8.0, {.grain = 0.05}));
    ASSERT_EQ(plain.calls.size(), 1u);
    EXPECT_EQ(plain.calls[0].op, Op::path);
    // The paint stores its width as a float, so the expected value is cast too; compared as
    // doubles, the two would not be equal.
    EXPECT_EQ(plain.calls[0].paint.strokeWidth, static_cast<float>(0.16 * 8.0));
    EXPECT_EQ(plain.calls[0].paint.color.alpha(), 57);  // 0.22 + 0.08 × 0.05 = 0.224

    // Just above the limit the edge fibres lie very close to the line: 0.3 × 8 × 0.06 = 0.144 to
    // either side.
    const double g = 0.06;
    const RecordingCanvas fibres =
        paintStroke(stroke(BrushKind::pencil, samples, 8.0, {.grain = g}));
    const auto lines = fibres.ofKind(Op::line);
    // Four samples make three segments with two edge fibres each, which is six lines. More than
    // six means that other fibres are drawn as well.
    ASSERT_GT(lines.size(), 6u);
    // Each segment starts with its two edge fibres at ±0.3 × W × g beside the segment.
    EXPECT_NEAR(lines[0].from.y(), -0.3 * 8.0 * g, 1e-9);
    EXPECT_NEAR(lines[1].from.y(), 0.3 * 8.0 * g, 1e-9);
    EXPECT_EQ(lines[0].from.x(), 0.0);
    // The first fibres span exactly the first segment, from x = 0 to 60 / 3 = 20.
    EXPECT_EQ(lines[0].to.x(), 20.0);
    EXPECT_EQ(lines[0].paint.strokeWidth, 0.65f);
}

TEST(BoardStrokePainterTest, DryBrushDrawsBristlesEvenWithoutGrain) {
    const RecordingCanvas canvas =
        paintStroke(stroke(BrushKind::dryBrush, lineSamples(0, 0, 90, 0, 4), 12.0));
    ASSERT_GE(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].op, Op::path);  // the core first
    const auto bristles = canvas.ofKind(Op::line);
    ASSERT_FALSE(bristles.empty());
    for (const auto& bristle : bristles) {
        // 0.18 × 0.65 = 0.117, and 0.117 × 255 = 29.8, which rounds to 30.
        EXPECT_EQ(bristle.paint.color.alpha(), 30);  // 0.18 × dryness 0.65
        EXPECT_GE(std::abs(bristle.from.y()), 0.0);
        // Bristles stay within 0.5 × 12 × 0.65 = 3.9 of the centre line, inside half the stroke's
        // thickness of 6.
        EXPECT_LE(std::abs(bristle.from.y()), 0.5 * 12.0 * 0.65);
    }
}

TEST(BoardStrokePainterTest, InkBrushWithoutGrainIsAPlainRibbonWithTheInkBrushWidth) {
    const auto samples = lineSamples(0, 0, 40, 0, 5);
    const RecordingCanvas plain = paintStroke(stroke(BrushKind::inkBrush, samples, 10.0));
    ASSERT_EQ(plain.calls.size(), 1u);
    // Point 2 is the middle sample on the left side. The ink brush uses a width factor of 1.38
    // where the tapered ribbon above has 1.06, so the half width is 6.9 instead of 5.3.
    EXPECT_NEAR(plain.calls[0].path.points()[2].y, 10.0 * 1.38 / 2.0, 1e-9);

    // With grain, a streak beside every second segment.
    const RecordingCanvas streaked =
        paintStroke(stroke(BrushKind::inkBrush, samples, 10.0, {.grain = 0.5}));
    const auto streaks = streaked.ofKind(Op::line);
    // Five samples make four segments of 10 px. The first and third get a streak, so the streaks
    // start at x = 0 and x = 20.
    ASSERT_EQ(streaks.size(), 2u);  // segments ending at samples 1 and 3
    EXPECT_EQ(streaks[0].from.x(), 0.0);
    EXPECT_EQ(streaks[1].from.x(), 20.0);
    // 0.14 × 0.5 × 255 = 17.85, which rounds to 18.
    EXPECT_EQ(streaks[0].paint.color.alpha(), 18);  // 0.14 × 0.5
    EXPECT_EQ(streaks[0].paint.strokeWidth, 1.6f);
}

TEST(BoardStrokePainterTest, SmoothedPathRunsThroughMidpoints) {
    const CanvasPath path = BoardStrokePainter::pathFromInkSamples(
        {sampleAtTime(0, 0, atMillis(0)), sampleAtTime(10, 0, atMillis(0)),
         sampleAtTime(10, 10, atMillis(0)), sampleAtTime(20, 10, atMillis(0))});
    // Each inner sample becomes the control point of a curve that ends halfway to the next sample:
    // control (10, 0) ends at (10, 5), control (10, 10) ends at (15, 10). A straight line then
    // reaches the last sample, so the path begins and ends exactly where the pen did.
    EXPECT_EQ(path.verbs(), (std::vector<Verb>{Verb::move, Verb::quad, Verb::quad, Verb::line}));
    const std::vector<CanvasPath::Point> expected = {{0, 0},   {10, 0},  {10, 5},
                                                     {10, 10}, {15, 10}, {20, 10}};
    EXPECT_EQ(path.points(), expected);
}

TEST(BoardStrokePainterTest, TangentFallsBackToTheNearestDistinctNeighbour) {
    const std::vector<InkInputSample> samples = {
        sampleAtTime(0, 0, atMillis(0)), sampleAtTime(0, 0, atMillis(0)),
        sampleAtTime(0, 0, atMillis(0)), sampleAtTime(3, 4, atMillis(0))};
    const auto t1 = BoardStrokePainter::sampleTangent(samples, 1);  // both neighbours at (0, 0)
    EXPECT_EQ(t1.x, 0.0);
    EXPECT_EQ(t1.y, 0.0);
    const auto t2 = BoardStrokePainter::sampleTangent(samples, 2);
    // The tangent is a plain difference of positions, not scaled to length 1: (3, 4) has length 5.
    // Code that needs a unit direction has to divide by the length and handle the zero result
    // above first.
    EXPECT_EQ(t2.x, 3.0);
    EXPECT_EQ(t2.y, 4.0);
    // The last sample has no successor, so its direction comes from the sample before it.
    const auto t3 = BoardStrokePainter::sampleTangent(samples, 3);
    EXPECT_EQ(t3.x, 3.0);
}

}  // namespace
}  // namespace corvane
