/*
 * Checks how a box is put in order from two corners, how it grows or shrinks, and when two boxes
 * overlap. The horizontal and vertical pairs are handled separately, and edges belong to the box.
 */
#include "board/BoardBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(BoardBoundsTest, FromLtrbOrdersEachPairOfCorners) {
    const BoardBounds box = BoardBounds::fromLTRB(10, 20, 0, 5);
    EXPECT_EQ(box.left(), 0.0);
    EXPECT_EQ(box.top(), 5.0);
    EXPECT_EQ(box.right(), 10.0);
    EXPECT_EQ(box.bottom(), 20.0);
}

TEST(BoardBoundsTest, NotANumberSpoilsOnlyItsOwnPair) {
    // The bad value is tried in either place because a plain minimum or maximum can drop it,
    // depending on argument order.
    for (const BoardBounds& box :
         {BoardBounds::fromLTRB(kNan, 1, 3, 4), BoardBounds::fromLTRB(3, 1, kNan, 4)}) {
        EXPECT_TRUE(std::isnan(box.left()));
        EXPECT_TRUE(std::isnan(box.right()));
        EXPECT_EQ(box.top(), 1.0);
        EXPECT_EQ(box.bottom(), 4.0);
        // Comparisons with not-a-number are false, so even a box around the good coordinates does
        // not overlap.
        EXPECT_FALSE(box.overlaps(BoardBounds(-100, -100, 100, 100)));
    }
}

TEST(BoardBoundsTest, InflateMovesEverySideAndShrinksWhenNegative) {
    const BoardBounds grown = BoardBounds(0, 0, 10, 10).inflate(2);
    EXPECT_EQ(grown.left(), -2.0);
    EXPECT_EQ(grown.bottom(), 12.0);
    const BoardBounds shrunk = BoardBounds(0, 0, 10, 10).inflate(-3);
    EXPECT_EQ(shrunk.left(), 3.0);
    EXPECT_EQ(shrunk.right(), 7.0);
}

TEST(BoardBoundsTest, TouchingEdgesOverlap) {
    const BoardBounds box(0, 0, 10, 10);
    // These two boxes share just the point (10, 10).
    EXPECT_TRUE(box.overlaps(BoardBounds(10, 10, 20, 20)));
    EXPECT_FALSE(box.overlaps(BoardBounds(10.001, 0, 20, 10)));
}

}  // namespace
}  // namespace corvane
