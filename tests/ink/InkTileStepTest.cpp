/*
 * Pins down two functions on ink tile steps: an equality that holds only bit for bit, and a
 * comparison of an earlier list with a later one that flags the steps that went away and the steps
 * that are new. The lists are written as plain numbers, and segment() turns each number into a
 * whole step, so two steps match exactly when their numbers do. Each flag belongs to the step at
 * the same index of its own list.
 */
#include "ink/InkTileStep.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

InkTileStep segment(double x) {
    return InkTileSegment{x, 0.0, x + 1.0, 1.0, 1.0, 0.5};
}

// The operator == would get two of these wrong: it calls NaN unequal to itself, and 0.0 equal to
// -0.0.
TEST(InkTileStepTest, StepsAreTheSameOnlyToTheBit) {
    const double nan = std::nan("");
    EXPECT_TRUE(sameInkTileStep(segment(2.0), segment(2.0)));
    EXPECT_TRUE(sameInkTileStep(segment(nan), segment(nan)));
    EXPECT_FALSE(sameInkTileStep(segment(0.0), segment(-0.0)));
    EXPECT_FALSE(sameInkTileStep(segment(2.0), InkTileDot{2.0, 0.0, 1.0, 0.5}));
    InkTileSegment merged = std::get<InkTileSegment>(segment(2.0));
    merged.mergeCoverage = true;
    EXPECT_FALSE(sameInkTileStep(segment(2.0), merged));
    const InkTilePolygon triangle{{{0, 0}, {4, 0}, {0, 4}}, 0.5};
    InkTilePolygon moved = triangle;
    moved.points[2].y = 5;
    EXPECT_TRUE(sameInkTileStep(triangle, InkTilePolygon(triangle)));
    EXPECT_FALSE(sameInkTileStep(triangle, moved));
}

// How a stroke's steps change while it is drawn: its core line grows in the middle of the list,
// its per-segment steps at the end, and the last segment moves.
TEST(InkTileStepTest, ChangesAreTheStepsOutsideACommonSubsequence) {
    struct Case {
        const char* name;
        std::vector<double> before;
        std::vector<double> after;
        std::vector<bool> removed;
        std::vector<bool> added;
    };
    // In the last case 1, 1, 2 is found again at indexes 0, 2 and 3 of 1, 2, 1, 2, so nothing is
    // removed and only the 2 at index 1 is new.
    const std::vector<Case> cases = {
        {"same", {1, 2, 3}, {1, 2, 3}, {false, false, false}, {false, false, false}},
        {"grown in the middle and at the end",
         {1, 2, 11, 12},
         {1, 2, 3, 11, 12, 13},
         {false, false, false, false},
         {false, false, true, false, false, true}},
        {"last one moved",
         {1, 2, 11, 12},
         {1, 5, 11, 15},
         {false, true, false, true},
         {false, true, false, true}},
        {"first one dropped", {1, 2, 3}, {2, 3}, {true, false, false}, {false, false}},
        {"all new", {1, 2}, {3, 4}, {true, true}, {true, true}},
        {"from nothing", {}, {1}, {}, {true}},
        {"to nothing", {1}, {}, {true}, {}},
        {"repeated steps",
         {1, 1, 2},
         {1, 2, 1, 2},
         {false, false, false},
         {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InkTileStep> before;
        std::vector<InkTileStep> after;
        for (const double x : c.before) {
            before.push_back(segment(x));
        }
        for (const double x : c.after) {
            after.push_back(segment(x));
        }
        const InkTileStepChanges changes = changedInkTileSteps(before, after);
        EXPECT_EQ(changes.removed, c.removed);
        EXPECT_EQ(changes.added, c.added);
    }
}

}  // namespace
}  // namespace corvane
