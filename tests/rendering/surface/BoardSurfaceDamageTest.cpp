#include "rendering/surface/BoardSurfaceDamage.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

double areaOf(const QRegion& region) {
    double area = 0.0;
    for (const QRect& rect : region) {
        area += static_cast<double>(rect.width()) * rect.height();
    }
    return area;
}

// Squares of `side` pixels every `step` pixels along the line from (x0, y0) to (x1, y1): what a
// thin stroke's cells look like.
std::vector<QRect> alongLine(int x0, int y0, int x1, int y1, int side, int step) {
    std::vector<QRect> rects;
    const double length = std::hypot(x1 - x0, y1 - y0);
    for (double at = 0.0; at <= length; at += step) {
        const double t = at / length;
        rects.emplace_back(static_cast<int>(x0 + (x1 - x0) * t),
                           static_cast<int>(y0 + (y1 - y0) * t), side, side);
    }
    return rects;
}

TEST(BoardSurfaceDamageTest, ScatteredAreasStayNearTheirTrueAreaInFewRectangles) {
    const QSize surface(1920, 1080);
    struct Case {
        std::string name;
        std::vector<QRect> rects;
        // The merged area may be at most this share of the areas' bounding box.
        double maxShareOfBox;
    };
    std::vector<QRect> crossing = alongLine(0, 0, 1900, 1060, 16, 16);
    for (const QRect& rect : alongLine(0, 1060, 1900, 0, 16, 16)) {
        crossing.push_back(rect);
    }
    std::vector<QRect> dots;
    for (int y = 0; y < 1080; y += 120) {
        for (int x = 0; x < 1920; x += 160) {
            dots.emplace_back(x + 7, y + 3, 5, 5);
        }
    }
    // What an erased stroke's own pixels look like: a few pixels across, a rectangle a row.
    std::vector<QRect> steep;
    for (int row = 0; row < 300; ++row) {
        steep.emplace_back(100 + row / 3, 200 + row, 5, 1);
    }
    const std::vector<Case> cases = {
        {"a diagonal across the screen", alongLine(0, 0, 1900, 1060, 16, 8), 0.15},
        {"a steep thin line", steep, 0.15},
        {"two diagonals crossing", crossing, 0.25},
        // Points far apart: the grid coarsens until they fit, never past their bounding box.
        {"a grid of dots", dots, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSurfaceDamage damage(surface);
        QRegion exact;
        for (const QRect& rect : c.rects) {
            damage.add(QRectF(rect));
            exact += rect.intersected(QRect(QPoint(0, 0), surface));
        }
        const QRegion merged = damage.region();
        EXPECT_LE(merged.rectCount(), BoardSurfaceDamage::kMaxRects);
        EXPECT_TRUE((exact - merged).isEmpty()) << "every damaged pixel stays damaged";
        EXPECT_LE(areaOf(merged), c.maxShareOfBox * areaOf(QRegion(exact.boundingRect())));
    }
}

TEST(BoardSurfaceDamageTest, AFewAreasAreKeptAsTheyAre) {
    BoardSurfaceDamage damage(QSize(400, 300));
    damage.add(QRectF(10.5, 10.5, 20.0, 5.0));
    damage.add(QRegion(QRect(200, 100, 30, 30)) + QRect(300, 250, 10, 10));
    EXPECT_EQ(damage.region(),
              QRegion(QRect(10, 10, 21, 6)) + QRect(200, 100, 30, 30) + QRect(300, 250, 10, 10));
}

TEST(BoardSurfaceDamageTest, AreasOffTheSurfaceOrNotNumbersAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    BoardSurfaceDamage damage(QSize(400, 300));
    damage.add(QRectF(500.0, 10.0, 20.0, 20.0));
    damage.add(QRectF(nan, 10.0, 20.0, 20.0));
    damage.add(QRectF(10.0, 10.0, nan, 20.0));
    damage.add(QRectF(10.0, 10.0, -5.0, 20.0));
    EXPECT_TRUE(damage.isEmpty());
    damage.add(QRectF(-1e300, 290.0, 2e300, 1e300));
    EXPECT_EQ(damage.region(), QRegion(0, 290, 400, 10));
    damage.add(QRectF(-1e9, -1e9, 2e9, 2e9));
    EXPECT_TRUE(damage.coversEverything());
}

}  // namespace
}  // namespace corvane
