/*
 * Draws dots, lines and polygons with InkTileRasterizer onto a single-tile canvas and checks the
 * resulting bytes. The expected values follow from coverage x opacity x 255, rounded, with the
 * colour channels premultiplied by alpha. Coverage is taken at pixel centres, which lie at half
 * coordinates, so many shapes are placed on .5. The tests also set apart the two ways a line can
 * meet existing paint: blending over it, or merging by keeping the stronger value.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ink/InkTileCanvas.h"
#include "ink/InkTileRasterizer.h"

namespace corvane {
namespace {

using Bgra = std::array<int, 4>;

// One tile at the board's origin.
struct OneTile {
    InkTileCanvas canvas;

    // A rectangle from 0 to 1 touches only the tile at the origin, so index 0 is the whole canvas
    // and pixels 0 to 255 can be used.
    OneTile() : canvas(InkTileGrid::over(ProcessedStrokeBounds{0, 0, 1, 1}, 256)) {
        canvas.paintAfresh(0);
    }

    // Returns the channels as int so that a failed comparison prints numbers and not characters.
    Bgra at(std::int64_t x, std::int64_t y) {
        const std::uint8_t* p = canvas.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void set(std::int64_t x, std::int64_t y, Bgra value) {
        std::uint8_t* p = canvas.pixel(x, y);
        for (std::size_t i = 0; i < 4; ++i) {
            p[i] = static_cast<std::uint8_t>(value[i]);
        }
    }
};

TEST(InkTileRasterizerTest, DotHasASolidCoreAndARamp) {
    OneTile tile;
    InkTileRasterizer(tile.canvas, 0xFF000000).dot(10.5, 10.5, 0.8, 0.6);
    EXPECT_EQ(tile.at(10, 10), (Bgra{0, 0, 0, 153}));  // 0.6 x 255
    // Distance 1: coverage (0.8 + 0.75 - 1) / 0.75, so round(0.6 x 0.7333 x 255).
    EXPECT_EQ(tile.at(11, 10), (Bgra{0, 0, 0, 112}));
    EXPECT_EQ(tile.at(10, 9), (Bgra{0, 0, 0, 112}));
    // Distance 2 lies beyond the ramp's end at 0.8 + 0.75 = 1.55.
    EXPECT_EQ(tile.at(12, 10), (Bgra{0, 0, 0, 0}));
}

TEST(InkTileRasterizerTest, MergedPolylineKeepsTheStrongerCoverageAtItsJoint) {
    OneTile straight;
    OneTile jointed;
    // Width 1.6 at opacity 0.22 in opaque red: coverage 1 on the line, 0.3 one row off.
    InkTileRasterizer(straight.canvas, 0xFFFF0000).lineSegment(10, 20.5, 30, 20.5, 1.6, 0.22, true);
    // The last argument asks for merging. Both segments cover the pixels around x = 20, and plain
    // blending would build them up past the 56 of a single stroke.
    InkTileRasterizer joints(jointed.canvas, 0xFFFF0000);
    joints.lineSegment(10, 20.5, 20, 20.5, 1.6, 0.22, true);
    joints.lineSegment(20, 20.5, 30, 20.5, 1.6, 0.22, true);
    EXPECT_EQ(straight.at(20, 20), (Bgra{0, 0, 56, 56}));
    EXPECT_EQ(straight.at(20, 21), (Bgra{0, 0, 17, 17}));
    EXPECT_EQ(straight.at(20, 22), (Bgra{0, 0, 0, 0}));
    // The range runs past both ends and both sides of the line, so the caps and the faint rows are
    // compared as well.
    for (std::int64_t y = 18; y <= 23; ++y) {
        for (std::int64_t x = 8; x <= 32; ++x) {
            ASSERT_EQ(jointed.at(x, y), straight.at(x, y)) << x << "," << y;
        }
    }
}

TEST(InkTileRasterizerTest, WritesOntoAnOpaquePixel) {
    OneTile tile;
    InkTileRasterizer red(tile.canvas, 0xFFFF0000);
    tile.set(5, 5, {255, 0, 0, 255});  // opaque blue
    red.lineSegment(0, 5.5, 20, 5.5, 4, 1.0, true);
    EXPECT_EQ(tile.at(5, 5), (Bgra{255, 0, 0, 255}));  // a merge never lowers or replaces it

    // The stroke above already crossed this pixel, so it is set back to blue to give the blend a
    // known start.
    tile.set(6, 5, {255, 0, 0, 255});
    red.lineSegment(0, 5.5, 20, 5.5, 4, 0.5);
    // Half red over opaque blue: 0.5 x 255 = 127.5 rounds away from zero.
    EXPECT_EQ(tile.at(6, 5), (Bgra{128, 0, 128, 255}));

    tile.set(7, 5, {255, 0, 0, 255});
    red.lineSegment(0, 5.5, 20, 5.5, 4, 1.0);
    EXPECT_EQ(tile.at(7, 5), (Bgra{0, 0, 255, 255}));  // coverage 1, opaque: replaced
}

TEST(InkTileRasterizerTest, PolygonFillsWhereTheOutlineWindsAroundTheCentre) {
    OneTile tile;
    InkTileRasterizer rasterizer(tile.canvas, 0xFF00FF00);
    // A rectangle from (10, 13.1) to (40, 26.9): centres 10.5..39.5 across, 13.5..26.5 down.
    rasterizer.polygon(std::vector<TilePoint>{{10, 26.9}, {40, 26.9}, {40, 13.1}, {10, 13.1}}, 1.0);
    EXPECT_EQ(tile.at(10, 13), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(tile.at(39, 26), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(tile.at(9, 20), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(tile.at(40, 20), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(tile.at(20, 12), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(tile.at(20, 27), (Bgra{0, 0, 0, 0}));

    // A figure whose two lobes overlap with winding 2: filled once, not left as a hole.
    OneTile twice;
    // This outline runs the opposite way round from the rectangle above, so both winding
    // directions have to fill.
    InkTileRasterizer(twice.canvas, 0xFF00FF00)
        .polygon(std::vector<TilePoint>{{100, 100},
                                        {140, 100},
                                        {140, 140},
                                        {120, 140},
                                        {120, 120},
                                        {160, 120},
                                        {160, 160},
                                        {100, 160}},
                 0.5);
    // This pixel is in the square from 120 to 140 that is wound twice, the next one in a part
    // wound once. Both get 0.5 x 255 = 127.5, rounded to 128; painting the overlap twice would
    // give more.
    EXPECT_EQ(twice.at(130, 130), (Bgra{0, 128, 0, 128}));
    EXPECT_EQ(twice.at(110, 110), (Bgra{0, 128, 0, 128}));
}

TEST(InkTileRasterizerTest, StepsWithNaNDrawNothing) {
    OneTile tile;
    InkTileRasterizer rasterizer(tile.canvas, 0xFF000000);
    const double nan = std::nan("");
    rasterizer.lineSegment(nan, 5, 20, 5, 2, 1);
    rasterizer.lineSegment(0, 5, 20, 5, nan, 1);
    rasterizer.lineSegment(0, 5, 20, 5, 2, nan);
    rasterizer.polygon(std::vector<TilePoint>{{0, 0}, {nan, 10}, {10, 10}}, 1);
    rasterizer.dot(5, 5, nan, 1);
    // Scans the area where the valid parts of these steps would have landed, so a partly drawn
    // shape is caught too.
    for (std::int64_t y = 0; y < 30; ++y) {
        for (std::int64_t x = 0; x < 30; ++x) {
            ASSERT_EQ(tile.at(x, y), (Bgra{0, 0, 0, 0})) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace corvane
