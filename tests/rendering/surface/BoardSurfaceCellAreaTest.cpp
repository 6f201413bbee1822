#include "rendering/surface/BoardSurfaceCellArea.h"

#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "rendering/BoardFrameBuilder.h"
#include "rendering/surface/BoardSurfaceTestSupport.h"

namespace corvane {
namespace {

using namespace surface_testing;

BoardPaintStyle paintStyleOf(const BoardItem& item) {
    return BoardFrameBuilder::paintStyleFor(item, std::chrono::seconds(3), atMillis(0), false);
}

// A long stroke marks the cells along its path, not its bounding box: what is repainted after
// it goes, and what must be painted again there, stays near the path.
TEST(BoardSurfaceCellAreaTest, AStrokeMarksTheCellsAlongItsPathOnly) {
    // Along the top, down the right: an L whose box is mostly empty.
    std::vector<InkInputSample> path = lineOfSamples(20, 20, 291, 20, 30);
    const auto down = lineOfSamples(300, 20, 300, 325, 30);
    path.insert(path.end(), down.begin(), down.end());
    const auto corner = strokeOf(std::move(path), styleOf(BrushKind::pressurePen, 6));
    BoardSurfaceCellArea area(QSize(400, 330));
    area.addItem(*corner, paintStyleOf(*corner), {});

    EXPECT_FALSE(area.isEmpty());
    EXPECT_FALSE(area.coversEverything());
    EXPECT_TRUE(area.touches(QRectF(150, 18, 4, 4)));
    EXPECT_TRUE(area.touches(QRectF(298, 250, 4, 4)));
    EXPECT_TRUE(area.touches(QRectF(296, 326, 8, 8)));
    EXPECT_FALSE(area.touches(QRectF(40, 100, 150, 150)));  // the empty corner of the box
    EXPECT_FALSE(area.touches(QRectF(0, 320, 250, 10)));

    // A stroke through the empty corner does not touch it; one crossing the top leg does.
    const auto style = styleOf(BrushKind::pressurePen, 4);
    const auto inside = strokeOf(lineOfSamples(60, 120, 220, 250, 20), style);
    const auto crossing = strokeOf(lineOfSamples(150, 0, 150, 200, 20), style);
    EXPECT_FALSE(area.touchesItem(*inside, paintStyleOf(*inside), {}, 1.0));
    EXPECT_TRUE(area.touchesItem(*crossing, paintStyleOf(*crossing), {}, 1.0));

    // Every marked cell lies in one of the rectangles, which are cut to the surface, sorted by
    // rows and joined where they meet.
    const std::vector<QRect> rects = area.rects();
    ASSERT_FALSE(rects.empty());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(QRect(0, 0, 400, 330).contains(rects[i])) << i;
        if (i > 0) {
            const QRect& before = rects[i - 1];
            EXPECT_TRUE(before.top() < rects[i].top() ||
                        (before.top() == rects[i].top() && before.right() + 1 < rects[i].left()))
                << i;
        }
    }
    EXPECT_EQ(rects.back().bottom(), 329) << "the last row of cells is cut to the surface";
}

TEST(BoardSurfaceCellAreaTest, WhatCannotBeBoundedMarksEverything) {
    const auto lost = strokeOf({sampleAt(10, 10, 0), sampleAt(std::nan(""), 5, 8)},
                               styleOf(BrushKind::pressurePen, 3));
    BoardSurfaceCellArea area(QSize(100, 70));
    area.addItem(*lost, paintStyleOf(*lost), {});
    EXPECT_TRUE(area.coversEverything());

    BoardSurfaceCellArea empty(QSize(100, 70));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.touchesItem(*lost, paintStyleOf(*lost), {}, 1.0));
    empty.add(QRectF(500, 500, 10, 10));  // off the surface
    empty.add(QRectF(10, 10, 0, 5));      // no area
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.rects().empty());
}

}  // namespace
}  // namespace corvane
