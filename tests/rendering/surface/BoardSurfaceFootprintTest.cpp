/*
 * Builds small coverage records from lists of runs, feeds them to one footprint and compares the
 * rectangles it returns with a hand-worked list. Each case goes through the same order: start with
 * the bounds, add the records, then ask for the rectangles at a strip height. The result is
 * checked twice, once for its form as a region and once for its exact values and order.
 */
#include "rendering/surface/BoardSurfaceFootprint.h"

#include <vector>

#include <gtest/gtest.h>
#include <QRegion>

#include "rendering/raster/CoverageRecord.h"

namespace corvane {
namespace {

struct Span {
    // The run covers columns x to x + length - 1 of its row, in the same coordinates as the
    // bounds.
    int row, x, length;
    // Chooses between coverage given byte by byte, here half strength, and a run of one full
    // value; the expected rectangles treat both as covered.
    bool literal;
};

CoverageRecord recordOf(const std::vector<std::vector<Span>>& coats) {
    CoverageRecord record;
    for (const std::vector<Span>& coat : coats) {
        record.beginCoat(0xFF000000u);
        for (const Span& run : coat) {
            if (run.literal) {
                std::uint8_t* coverage = record.addLiteral(run.row, run.x, run.length);
                std::fill(coverage, coverage + run.length, std::uint8_t{128});
            } else {
                record.addRun(run.row, run.x, run.length, 255);
            }
        }
    }
    return record;
}

// The rectangles must be a region's own: bands of rows from the top, those of a band sharing
// their rows, left to right, apart. QRegion rebuilds them from their union to compare.
void expectRegionForm(const std::vector<QRect>& rects) {
    QRegion region;
    for (const QRect& rect : rects) {
        EXPECT_FALSE(region.intersects(rect)) << "overlap at " << rect.x() << "," << rect.y();
        region += rect;
    }
    // Starting at the second rectangle leaves an empty or single result with nothing to compare.
    // QRect's right and bottom are inclusive, hence the strict comparisons: a band of rows 0 to 15
    // has bottom 15, below the next top of 16.
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const QRect& a = rects[i - 1];
        const QRect& b = rects[i];
        const bool sameBand = a.top() == b.top();
        EXPECT_TRUE(sameBand ? a.bottom() == b.bottom() && a.right() < b.left()
                             : a.bottom() < b.top());
    }
}

TEST(BoardSurfaceFootprintTest, GivesThePixelsRecordsCoverAsARegionsRectangles) {
    struct Case {
        const char* name;
        QRect bounds;
        std::vector<std::vector<std::vector<Span>>> records;  // of coats of runs
        std::vector<QRect> expected;
        // At 1 every row keeps its own columns; a larger value joins the columns of that many
        // rows.
        int strip = 1;
    };
    // A line a few pixels across, one pixel further right every four rows, and a straight one.
    std::vector<Span> steep;
    std::vector<Span> straight;
    for (int row = 0; row < 40; ++row) {
        // In a strip of 16, rows 0 to 15 start at columns 10 to 13, so three-pixel runs fill
        // columns 10 to 15: one rectangle 6 wide.
        steep.push_back({row, 10 + row / 4, 3, true});
        straight.push_back({row, 150, 3, false});
    }
    // Bounds starting at 100 put column 163 at offset 63, so its two-pixel run crosses from one
    // 64-bit word into the next. The run of 100 from column 200 is cut to 92, as the last column
    // is 291.
    const std::vector<Case> cases = {
        {"rows alike make one band",
         QRect(0, 0, 200, 50),
         {{{{10, 5, 20, true}, {11, 5, 20, false}, {12, 5, 20, true}}}},
         {QRect(5, 10, 20, 3)}},
        {"two coats and two records overlapping make a union",
         QRect(0, 0, 200, 50),
         {{{{3, 10, 10, false}}, {{3, 15, 10, true}, {4, 40, 5, false}}}, {{{3, 30, 2, false}}}},
         {QRect(10, 3, 15, 1), QRect(30, 3, 2, 1), QRect(40, 4, 5, 1)}},
        {"runs across and at the ends of 64-bit words, up to the bounds' last column",
         QRect(100, 0, 192, 10),
         {{{{1, 100, 64, true}, {1, 200, 100, false}, {2, 163, 2, false}}}},
         {QRect(100, 1, 64, 1), QRect(200, 1, 92, 1), QRect(163, 2, 2, 1)}},
        {"what lies beyond the bounds is left out",
         QRect(50, 20, 30, 10),
         {{{{19, 50, 30, false}, {25, 40, 20, true}, {26, 70, 40, false}, {30, 50, 5, false}}}},
         {QRect(50, 25, 10, 1), QRect(70, 26, 10, 1)}},
        {"nothing added", QRect(0, 0, 64, 64), {}, {}},
        {"strips of rows hold every column of their rows, the last one cut to the bounds",
         QRect(0, 0, 200, 40),
         {{steep}, {straight}},
         {QRect(10, 0, 6, 16), QRect(150, 0, 3, 16), QRect(14, 16, 6, 16), QRect(150, 16, 3, 16),
          QRect(18, 32, 4, 8), QRect(150, 32, 3, 8)},
         16},
        {"strips alike make one band",
         QRect(0, 0, 200, 40),
         {{straight}},
         {QRect(150, 0, 3, 40)},
         16},
    };
    BoardSurfaceFootprint footprint;  // one, used again: nothing stays from the case before
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        footprint.start(test.bounds);
        for (const auto& coats : test.records) {
            footprint.add(recordOf(coats));
        }
        const std::vector<QRect> rects = footprint.rects(test.strip);
        expectRegionForm(rects);
        EXPECT_EQ(rects, test.expected);
    }
}

}  // namespace
}  // namespace corvane
