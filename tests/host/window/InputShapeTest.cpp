/*
 * Checks how InputShape turns logical regions, given as left, top, right and bottom, into
 * device-pixel rectangles of x, y, width and height, and how it tests a point against them.
 */
#include "host/window/InputShape.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::host {
namespace {

TEST(InputShapeTest, RegionsAreRoundedOutwardToWholeDevicePixels) {
    const auto shape = InputShape::fromRegions({{10, 20, 110, 70}, {0.5, 0.25, 3.5, 1.75}}, 1);
    EXPECT_EQ(shape.rects(), (std::vector<PixelRect>{{10, 20, 100, 50}, {0, 0, 4, 2}}));

    // Scaling comes before rounding: the right edge 110.25 becomes 220.5, then 221, and less the
    // left edge 20 that is a width of 201.
    const auto doubled = InputShape::fromRegions({{10, 20, 110.25, 70}}, 2);
    EXPECT_EQ(doubled.rects(), (std::vector<PixelRect>{{20, 40, 201, 100}}));
}

TEST(InputShapeTest, RegionsAreKeptWithinSixteenBitCoordinates) {
    const auto shape = InputShape::fromRegions({{-1e9, -5, 1e300, 40}, {40000, 0, 50000, 10}}, 1);
    // The second region lies wholly beyond the range and collapses to nothing.
    EXPECT_EQ(shape.rects(), (std::vector<PixelRect>{{-32768, -5, 65535, 45}}));
}

// Left and top edges belong to a region, right and bottom edges do not, so 109.9 hits and 110
// misses.
TEST(InputShapeTest, APointHitsThePixelUnderIt) {
    const auto shape = InputShape::fromRegions({{10, 20, 110, 70}}, 1);
    struct Case {
        double x, y;
        bool hit;
    };
    for (const Case& c : {Case{10, 20, true}, Case{109.9, 69.9, true}, Case{110, 50, false},
                          Case{50, 70, false}, Case{9.99, 50, false}, Case{50, 19.5, false}}) {
        EXPECT_EQ(shape.containsLocalPoint(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    EXPECT_FALSE(InputShape::fromRegions({}, 1).containsLocalPoint(0, 0));
}

}  // namespace
}  // namespace corvane::host
