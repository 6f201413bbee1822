/*
 * Checks how shapes, numbered markers and text annotations turn into canvas calls. Each item is
 * built by a test helper, given a style by BoardFrameBuilder and painted onto a RecordingCanvas,
 * which keeps the calls in paint order instead of drawing pixels. The tests then read geometry,
 * paint and text style back from those calls. Call counts are asserted before indexing, because
 * the position in the list tells which part of the drawing a call belongs to.
 */
#include "rendering/BoardAnnotationPainter.h"

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "RecordingCanvas.h"
#include "RenderingTestItems.h"
#include "rendering/BoardFrameBuilder.h"
#include "rendering/CustomPainterBoardRenderer.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Op = testing::RecordingCanvas::Op;
using testing::atMillis;
using testing::brushStyle;
using testing::RecordingCanvas;

// Lets the frame builder work out the style, so the painter is tested with resolved colour,
// opacity and thickness and not with values made up here.
BoardPaintStyle styleOf(const BoardItem& item) {
    return BoardFrameBuilder::paintStyleFor(item, 3s, atMillis(0), false);
}

// The singleton painter draws into a canvas local to this call, so the recorded calls of one shape
// never mix with those of another.
RecordingCanvas paintShape(const std::shared_ptr<const ShapeItem>& shape) {
    RecordingCanvas canvas;
    BoardAnnotationPainter::instance().paintShape(
        canvas, *shape, CustomPainterBoardRenderer::basePaintFor(styleOf(*shape)));
    return canvas;
}

TEST(BoardAnnotationPainterTest, ArrowHeadIsAnOpenVWithMinimumSizes) {
    struct Case {
        double thickness, headLength, headWidth;
    };
    // The second case gives 20 / 5 = 4 and 12 / 5 = 2.4 times the thickness. At thickness 2 the
    // same ratios would give only 8 by 4.8, so the expected 12 by 8 shows the lower limits at
    // work.
    for (const Case& c : {Case{2.0, 12.0, 8.0}, Case{5.0, 20.0, 12.0}}) {
        const RecordingCanvas canvas = paintShape(
            testing::shapeOf(ShapeKind::arrow, {0, 0}, {100, 0},
                             brushStyle(BrushKind::pressurePen, c.thickness), ToolKind::arrow));
        ASSERT_EQ(canvas.calls.size(), 2u);
        EXPECT_EQ(canvas.calls[0].op, Op::line);  // the shaft
        EXPECT_EQ(canvas.calls[0].to.x(), 100.0);
        const auto& head = canvas.calls[1];
        ASSERT_EQ(head.op, Op::path);
        using Verb = CanvasPath::Verb;
        // Two separate strokes that both start at the tip, with no closing line between the barbs,
        // are what keep the head an open V.
        EXPECT_EQ(head.path.verbs(),
                  (std::vector<Verb>{Verb::move, Verb::line, Verb::move, Verb::line}));
        EXPECT_EQ(head.paint.style, PaintStyle::stroke);
        const auto& p = head.path.points();
        EXPECT_EQ(p[0], (CanvasPath::Point{100, 0}));
        // The shaft runs along +x, so the barbs lie straight behind the tip and half the width to
        // either side: for thickness 5 they end at (80, 6) and (80, -6).
        EXPECT_NEAR(p[1].x, 100.0 - c.headLength, 1e-9);
        EXPECT_NEAR(p[1].y, c.headWidth / 2.0, 1e-9);
        EXPECT_EQ(p[2], (CanvasPath::Point{100, 0}));
        EXPECT_NEAR(p[3].y, -c.headWidth / 2.0, 1e-9);
    }
}

// With equal ends there is no direction to point a head in, so the head is left out. The round cap
// matters here because it can still show a line without length as a dot.
TEST(BoardAnnotationPainterTest, ZeroLengthArrowDrawsOnlyItsShaft) {
    const RecordingCanvas canvas = paintShape(testing::shapeOf(
        ShapeKind::arrow, {7, 7}, {7, 7}, brushStyle(BrushKind::pressurePen), ToolKind::arrow));
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].op, Op::line);
    EXPECT_EQ(canvas.calls[0].paint.cap, StrokeCap::round);
}

// Dragging from the bottom right to the top left must give the same box as the opposite drag, with
// left below right and top below bottom.
TEST(BoardAnnotationPainterTest, RectanglesAndEllipsesUseTheOrderedBox) {
    const auto style = brushStyle(BrushKind::pressurePen);
    for (const ShapeKind kind : {ShapeKind::rectangle, ShapeKind::ellipse}) {
        const RecordingCanvas forward =
            paintShape(testing::shapeOf(kind, {10, 20}, {50, 80}, style));
        const RecordingCanvas backward =
            paintShape(testing::shapeOf(kind, {50, 80}, {10, 20}, style));
        ASSERT_EQ(forward.calls.size(), 1u);
        ASSERT_EQ(backward.calls.size(), 1u);
        EXPECT_EQ(forward.calls[0].op, kind == ShapeKind::rectangle ? Op::rect : Op::oval);
        for (const auto* canvas : {&forward, &backward}) {
            const CanvasRect& r = canvas->calls[0].rect;
            EXPECT_EQ(r.left, 10.0);
            EXPECT_EQ(r.top, 20.0);
            EXPECT_EQ(r.right, 50.0);
            EXPECT_EQ(r.bottom, 80.0);
        }
    }
}

TEST(BoardAnnotationPainterTest, MarkerRingLabelSizeAndContrast) {
    struct Case {
        std::uint32_t color;
        double radius;
        double thickness;
        double opacity;
        float ringWidth;
        double fontSize;
        std::uint32_t label;  // before opacity
    };
    // The expected ring widths fit half the thickness, limited by the radius: 2 / 2 = 1 and 4 / 2
    // = 2, but 20 / 2 = 10 is held to 16 * 0.22 = 3.52. The font sizes fit 1.05 times the radius
    // with a floor: 16 gives 16.8, while 10 would give 10.5 and gets 14.
    const Case cases[] = {
        {0xFFFFD84D, 16.0, 20.0, 1.0, 3.52f, 16.8, 0xFF101010u},  // yellow: dark label
        {0xFF2060FF, 10.0, 2.0, 1.0, 1.0f, 14.0, 0xFFFFFFFFu},    // blue: white label
        {0xFFFF2D2D, 16.0, 4.0, 0.5, 2.0f, 16.8, 0xFFFFFFFFu},    // red at half opacity
    };
    for (const Case& c : cases) {
        const auto marker = testing::markerOf(
            {50, 60}, 7, c.radius,
            brushStyle(BrushKind::pressurePen, c.thickness, {.argbColor = c.color}), c.opacity);
        RecordingCanvas canvas;
        BoardAnnotationPainter::instance().paintNumberedMarker(canvas, *marker, styleOf(*marker));
        ASSERT_EQ(canvas.calls.size(), 3u);
        const auto& disc = canvas.calls[0];
        const auto& ring = canvas.calls[1];
        const auto& label = canvas.calls[2];
        EXPECT_EQ(disc.paint.style, PaintStyle::fill);
        // The disc carries a further factor of 0.9 on top of the item's opacity: at 0.5 its alpha
        // is 114.75 rounded to 115, while ring and label get 127.5 rounded to 128.
        EXPECT_EQ(disc.paint.color.alpha(), std::lround(255.0 * 0.9 * c.opacity));
        EXPECT_EQ(ring.paint.style, PaintStyle::stroke);
        EXPECT_EQ(ring.paint.strokeWidth, c.ringWidth);
        EXPECT_EQ(ring.paint.color.alpha(), std::lround(255.0 * c.opacity));
        EXPECT_DOUBLE_EQ(ring.radius, c.radius);
        ASSERT_EQ(label.op, Op::text);
        EXPECT_EQ(label.text, "7");
        EXPECT_DOUBLE_EQ(label.textStyle.fontSize, c.fontSize);
        EXPECT_EQ(label.textStyle.fontWeight, 700);
        EXPECT_EQ(label.textStyle.lineHeight, 1.0);
        EXPECT_EQ(label.textStyle.align, CanvasTextAlign::center);
        // Only red, green and blue are compared with the table; the alpha depends on the opacity
        // and is checked on its own in the next line.
        EXPECT_EQ(label.textStyle.color.value() & 0x00FFFFFFu, c.label & 0x00FFFFFFu);
        EXPECT_EQ(label.textStyle.color.alpha(), std::lround(255.0 * c.opacity));
        // The label's box is centred on the marker.
        EXPECT_DOUBLE_EQ(label.from.x() + label.textWidth / 2.0, 50.0);
        EXPECT_DOUBLE_EQ(label.from.y() + label.textHeight / 2.0, 60.0);
    }
}

// The weights of the channels decide, not their plain average: full green counts about 0.72 and
// gets the dark label, full red about 0.21 and gets white.
TEST(BoardAnnotationPainterTest, ContrastFollowsRelativeLuminance) {
    EXPECT_EQ(BoardAnnotationPainter::contrastColorFor(ArgbColor(0xFFFFFFFFu)).value(),
              0xFF101010u);
    EXPECT_EQ(BoardAnnotationPainter::contrastColorFor(ArgbColor(0xFF00FF00u)).value(),
              0xFF101010u);
    EXPECT_EQ(BoardAnnotationPainter::contrastColorFor(ArgbColor(0xFFFF0000u)).value(),
              0xFFFFFFFFu);
    // Middle grey is near 0.5 as stored but only about 0.22 once made linear, so it still gets
    // white. A test on the stored value could choose the other way.
    EXPECT_EQ(BoardAnnotationPainter::contrastColorFor(ArgbColor(0xFF808080u)).value(),
              0xFFFFFFFFu);
    // The alpha of the colour plays no part.
    EXPECT_EQ(BoardAnnotationPainter::contrastColorFor(ArgbColor(0x00FFFFFFu)).value(),
              0xFF101010u);
}

TEST(BoardAnnotationPainterTest, TextIsSemiBoldWithALineHeightOf11AtTheAnchor) {
    const auto text = testing::textOf(
        {12, 34}, "Hello\nworld", 20.0,
        brushStyle(BrushKind::pressurePen, 4.0, {.argbColor = 0xFF00AA00, .opacity = 0.5}));
    RecordingCanvas canvas;
    BoardAnnotationPainter::instance().paintTextAnnotation(canvas, *text, styleOf(*text));
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& call = canvas.calls[0];
    EXPECT_EQ(call.text, "Hello\nworld");
    EXPECT_EQ(call.from.x(), 12.0);
    EXPECT_EQ(call.from.y(), 34.0);
    EXPECT_EQ(call.textStyle.fontWeight, 600);
    EXPECT_DOUBLE_EQ(call.textStyle.lineHeight, 1.1);
    EXPECT_DOUBLE_EQ(call.textStyle.fontSize, 20.0);
    EXPECT_EQ(call.textStyle.align, CanvasTextAlign::start);
    // The brush opacity ends up in the alpha byte: 255 * 0.5 = 127.5 rounds to 128, which is 0x80.
    EXPECT_EQ(call.textStyle.color.value(), 0x8000AA00u);
}

}  // namespace
}  // namespace corvane
