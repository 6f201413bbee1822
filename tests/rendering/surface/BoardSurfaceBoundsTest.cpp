/*
 * Checks the bounds that decide how much of a board must be repainted for an item. Items are
 * painted by the real renderer, and the painted pixels are then looked up in the area computed
 * from the same item and paint style. Further tests ask whether a long stroke reaches given
 * rectangles, what happens when an item cannot be measured, and which items change with time
 * alone.
 */
#include "rendering/surface/BoardSurfaceBounds.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "rendering/BoardFrameBuilder.h"
#include "rendering/CustomPainterBoardRenderer.h"
#include "rendering/surface/BoardSurfaceTestSupport.h"
#include "rendering/surface/BoardSurfaceTextMeasure.h"

namespace corvane {
namespace {

using namespace surface_testing;

struct BoundsCase {
    std::string name;
    BoardItemPtr item;
};

// Every painted pixel of an item lies inside its area: repainting only that area after the item
// came or went leaves nothing of it behind.
TEST(BoardSurfaceBoundsTest, EveryPaintedPixelLiesInsideTheItemsArea) {
    ToolStyle::Fields grainy;
    grainy.grain = 1.0;
    ToolStyle::Fields wideNib;
    wideNib.footprintAspectRatio = 6.0;
    // Starts as a copy of the grainy fields, so these strokes combine grain with a tapered start.
    ToolStyle::Fields ink = grainy;
    ink.startTaper = 0.2;
    const auto pressured = figureEight(200, 150, 80, 60, 0, true);
    const std::vector<BoundsCase> cases = {
        {"pen", strokeOf(figureEight(200, 150, 80, 60), styleOf(BrushKind::pressurePen, 9))},
        {"brush pen, pressure",
         strokeOf(pressured, styleOf(BrushKind::brushPen, 14, 0xFF000000, ink))},
        {"calligraphy, wide nib",
         strokeOf(pressured, styleOf(BrushKind::calligraphyPen, 10, 0xFF000000, wideNib))},
        {"marker", strokeOf(figureEight(200, 150, 80, 30), styleOf(BrushKind::marker, 20))},
        {"pencil", strokeOf(figureEight(200, 150, 80, 40),
                            styleOf(BrushKind::pencil, 12, 0xFF000000, grainy))},
        {"ink brush", strokeOf(pressured, styleOf(BrushKind::inkBrush, 16, 0xFF000000, ink))},
        {"dry brush", strokeOf(figureEight(200, 150, 80, 40),
                               styleOf(BrushKind::dryBrush, 18, 0xFF000000, grainy))},
        {"one sample", strokeOf({sampleAt(200, 150, 0)}, styleOf(BrushKind::pressurePen, 0.5))},
        {"arrow", shapeOf(ShapeKind::arrow, {120, 200}, {280, 90}, 6.0)},
        {"short arrow", shapeOf(ShapeKind::arrow, {200, 150}, {203, 151}, 2.0)},
        {"ellipse", shapeOf(ShapeKind::ellipse, {280, 220}, {110, 80}, 7.0)},
        {"marker with a long number", markerOf({200, 150}, -123456789012)},
        {"text over two lines", textOf({120, 120}, "Quarterly\nWÅgyj ﷽")},
        {"text with stacked marks", textOf({150, 150}, "a\u0301\u0302\u0303\u0304\u0305\u0306")},
    };
    const CustomPainterBoardRenderer renderer;
    const auto measure = boardSurfaceTextMeasure(1.0);
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = blankImage(400, 300);
        // One style serves the painting, the area and the reach test; bounds computed from another
        // style need not fit what was painted.
        const BoardPaintStyle style =
            BoardFrameBuilder::paintStyleFor(*c.item, std::chrono::seconds(3), atMillis(0), false);
        {
            // The inner scope ends the painter before the image is read below.
            QPainter painter(&image);
            QtBoardCanvas canvas(painter);
            renderer.paintCommand(canvas, {c.item, style});
        }
        const QRectF area = BoardSurfaceBounds::ofItem(*c.item, style, measure);
        // An area that is everywhere would contain any pixel, and the checks below would pass
        // without testing the bounds.
        ASSERT_FALSE(BoardSurfaceBounds::isEverywhere(area));
        // Null for shapes, markers and text, which are then checked against their area only.
        const StrokeItem* stroke = c.item->asStroke();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) {
                    continue;
                }
                ++painted;
                // The whole unit square of the pixel has to fit, not just its corner: an area
                // ending at x = 10.5 does not contain pixel 10, which reaches to 11.
                const QRectF pixel(x, y, 1, 1);
                ASSERT_TRUE(area.contains(pixel)) << "pixel " << x << "," << y;
                if (stroke != nullptr) {
                    ASSERT_TRUE(BoardSurfaceBounds::strokeReaches(*stroke, style, pixel))
                        << "pixel " << x << "," << y;
                }
            }
        }
        // An item that painted nothing would pass the loop without a single check.
        EXPECT_GT(painted, 0);
    }
}

// A long stroke passes by most of its bounding box: a repaint there needs none of it.
TEST(BoardSurfaceBoundsTest, AStrokeReachesOnlyTheNeighbourhoodOfItsPath) {
    const auto style = styleOf(BrushKind::pressurePen, 6);
    // Along the top, down the middle, along the bottom: 20 samples each.
    std::vector<InkInputSample> path = lineOfSamples(20, 20, 191, 20, 20);
    for (const auto& leg :
         {lineOfSamples(200, 20, 200, 191, 20), lineOfSamples(200, 200, 380, 200, 20)}) {
        path.insert(path.end(), leg.begin(), leg.end());
    }
    const auto corner = strokeOf(std::move(path), style);
    const BoardPaintStyle paint =
        BoardFrameBuilder::paintStyleFor(*corner, std::chrono::seconds(3), atMillis(0), false);
    EXPECT_TRUE(BoardSurfaceBounds::strokeReaches(*corner, paint, QRectF(100, 18, 4, 4)));
    // Starts 4 to the right of the middle leg, so the path itself does not enter it; the answer
    // must allow for the ink around the path.
    EXPECT_TRUE(BoardSurfaceBounds::strokeReaches(*corner, paint, QRectF(204, 100, 10, 10)));
    // Well inside the bounding box, but 60 away from the middle leg and 100 from the top one, so a
    // test against the box alone would wrongly say yes.
    EXPECT_FALSE(BoardSurfaceBounds::strokeReaches(*corner, paint, QRectF(40, 120, 100, 60)));
    EXPECT_FALSE(BoardSurfaceBounds::strokeReaches(*corner, paint, QRectF(0, 300, 400, 10)));

    // A sample with a NaN coordinate has no place, so the stroke must count as reaching even a
    // far-off pixel: a needless repaint is harmless, a missed one leaves stale ink.
    const auto lost = strokeOf({sampleAt(10, 10, 0), sampleAt(std::nan(""), 5, 8)}, style);
    EXPECT_TRUE(BoardSurfaceBounds::strokeReaches(
        *lost, BoardFrameBuilder::paintStyleFor(*lost, std::chrono::seconds(3), atMillis(0), false),
        QRectF(300, 300, 1, 1)));
}

TEST(BoardSurfaceBoundsTest, WhatCannotBeMeasuredIsEverywhere) {
    const auto text = textOf({10, 10}, "Hi");
    const BoardPaintStyle style =
        BoardFrameBuilder::paintStyleFor(*text, std::chrono::seconds(3), atMillis(0), false);
    // No text measure is passed here, unlike in the first test, so the extent of the text is
    // unknown and the area falls back to everywhere.
    EXPECT_TRUE(BoardSurfaceBounds::isEverywhere(BoardSurfaceBounds::ofItem(*text, style)));

    // A single NaN among the samples is enough to make the whole stroke unmeasurable, even though
    // the first sample is valid.
    const auto lost = strokeOf({sampleAt(10, 10, 0), sampleAt(std::nan(""), 5, 8)},
                               styleOf(BrushKind::pressurePen, 3));
    EXPECT_TRUE(BoardSurfaceBounds::isEverywhere(BoardSurfaceBounds::ofItem(
        *lost,
        BoardFrameBuilder::paintStyleFor(*lost, std::chrono::seconds(3), atMillis(0), false))));
}

TEST(BoardSurfaceBoundsTest, OnlyFadingInkDependsOnTime) {
    const auto style = styleOf(BrushKind::pressurePen, 3);
    for (const ToolKind tool : kAllToolKinds) {
        const auto stroke = strokeOf({sampleAt(1, 1, 0)}, style, tool);
        // Runs over the full list of tools, so a newly listed tool is expected not to depend on
        // time unless this condition is changed too.
        EXPECT_EQ(BoardSurfaceBounds::dependsOnTime(*stroke), tool == ToolKind::fadingPen)
            << toolKindName(tool);
    }
    EXPECT_FALSE(BoardSurfaceBounds::dependsOnTime(*markerOf({1, 1}, 1)));
}

}  // namespace
}  // namespace corvane
