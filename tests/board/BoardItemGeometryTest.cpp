/*
 * Checks the bounding boxes of board items and the eraser's hit test, mostly with tables of cases
 * run through expectBounds and expectHits. Boxes cover the drawn width, which for strokes follows
 * the reported pressure. Hits add half the style thickness to the eraser radius and measure to an
 * outline, a segment or a centre. Text is the exception: its box alone decides and the radius does
 * not count. The two calculations therefore differ for a stroke drawn with pressure.
 */
#include "board/BoardItemGeometry.h"

#include <gtest/gtest.h>

#include <string>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::makeMarker;
using testing::makeShape;
using testing::makeStroke;
using testing::makeText;
using testing::pressureSampleAt;
using testing::sampleAt;

// Allows for the last bits of rounding, since sizes such as 49.6 have no exact binary form.
void expectBounds(const BoardBounds& box, double left, double top, double right, double bottom) {
    EXPECT_DOUBLE_EQ(box.left(), left);
    EXPECT_DOUBLE_EQ(box.top(), top);
    EXPECT_DOUBLE_EQ(box.right(), right);
    EXPECT_DOUBLE_EQ(box.bottom(), bottom);
}

TEST(BoardItemGeometryTest, TextBoundsFollowLengthAndClampedFontSize) {
    struct Case {
        const char* name;
        std::string text;
        double fontSize;
        double width;
        double height;
    };
    // Width is 0.62 times the font size for each code unit, with a minimum of 32, and height is
    // 1.25 times the font size. Ten characters at 20 give 10 * 20 * 0.62 = 124 by 25. The last
    // case counts 3 + 2 = 5 units, so 5 * 20 * 0.62 = 62.
    const Case cases[] = {
        {"empty text is at least 32 wide", "", 24, 32.0, 30.0},
        {"ten characters", "0123456789", 20, 124.0, 25.0},
        {"small font counts as 8", "0123456789", 4, 49.6, 10.0},
        {"large font counts as 96", "ab", 200, 119.04, 120.0},
        // "é" is two UTF-8 bytes but one UTF-16 unit; "😀" is four bytes and two units.
        {"counted in UTF-16 code units", "\xC3\xA9\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80", 20, 62.0,
         25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = makeText({5, 7}, c.text, c.fontSize);
        expectBounds(BoardItemGeometry::boundsOf(*text), 5, 7, 5 + c.width, 7 + c.height);
    }
}

TEST(BoardItemGeometryTest, StrokeBoundsUseTheEffectiveThickness) {
    struct Case {
        const char* name;
        std::vector<InkInputSample> samples;
        double thickness;
        double halfWidth;
    };
    // The largest flagged pressure, held between 0.25 and 2, multiplies the thickness; without a
    // flagged sample the factor is 1. Pressure 1.5 gives 4 * 1.5 = 6, so half is 3. In the 0.1
    // case the unflagged sample does not lift the factor to 1, and in the last case 1.9 is
    // ignored, which leaves 4 * 0.5 = 2.
    const Case cases[] = {
        {"no pressure", {sampleAt(0, 0), sampleAt(10, 0)}, 4.0, 2.0},
        {"pressure 1.5 widens", {sampleAt(0, 0), pressureSampleAt(10, 0, 1.5)}, 4.0, 3.0},
        {"pressure 0.1 counts as 0.25", {pressureSampleAt(0, 0, 0.1), sampleAt(10, 0)}, 4.0, 0.5},
        {"pressure 3 counts as 2", {pressureSampleAt(0, 0, 3.0), sampleAt(10, 0)}, 4.0, 4.0},
        {"unflagged high pressure does not count",
         {InkInputSample(1, 0, 0, testing::at(0), 1.9, false, InputDeviceKind::pen),
          pressureSampleAt(10, 0, 0.5)},
         4.0,
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stroke = makeStroke(c.samples, c.thickness);
        expectBounds(BoardItemGeometry::boundsOf(*stroke), -c.halfWidth, -c.halfWidth,
                     10 + c.halfWidth, c.halfWidth);
        EXPECT_DOUBLE_EQ(BoardItemGeometry::effectiveStrokeThickness(*stroke), 2 * c.halfWidth);
    }
}

TEST(BoardItemGeometryTest, StrokeWithoutSamplesHasAnEmptyBoxAtTheOriginAndIsNeverHit) {
    // The large thickness shows that the box is not widened when there are no samples, and the
    // eraser below misses although it sits on the origin with radius 100.
    const auto stroke = makeStroke({}, 40.0);
    expectBounds(BoardItemGeometry::boundsOf(*stroke), 0, 0, 0, 0);
    EXPECT_FALSE(BoardItemGeometry::hitTestEraser(*stroke, {0, 0}, 100));
}

TEST(BoardItemGeometryTest, ShapeAndMarkerBoundsIncludeHalfTheOutline) {
    // The corners are given in reverse and must be put in order first: 10 to 50 widened by 3 gives
    // 7 to 53.
    expectBounds(BoardItemGeometry::boundsOf(*makeShape(ShapeKind::ellipse, {50, 40}, {10, 0}, 6)),
                 7, -3, 53, 43);
    // A vertical line has no width of its own, so its box is as wide as the outline.
    expectBounds(BoardItemGeometry::boundsOf(*makeShape(ShapeKind::line, {0, 0}, {0, 10}, 2)), -1,
                 -1, 1, 11);
    // Radius 16 plus half the thickness of 2 reaches 17 from the centre.
    expectBounds(BoardItemGeometry::boundsOf(*makeMarker({100, 100}, 16, 2)), 83, 83, 117, 117);
}

struct HitCase {
    const char* name;
    BoardPoint point;
    // The eraser radius alone; the hit test itself adds half the item's thickness.
    double radius;
    bool hit;
};

void expectHits(const BoardItem& item, std::initializer_list<HitCase> cases) {
    for (const HitCase& c : cases) {
        EXPECT_EQ(BoardItemGeometry::hitTestEraser(item, c.point, c.radius), c.hit) << c.name;
    }
}

// A 200 by 200 rectangle drawn with thickness 4; eraser radius 8 gives a tolerance of 10.
TEST(BoardItemGeometryTest, EraserHitsOnlyTheOutlineOfARectangle) {
    const auto rectangle = makeShape(ShapeKind::rectangle, {300, 300}, {100, 100}, 4);
    // The edges lie at 100 and 300, and a distance equal to the tolerance still counts. The point
    // (91, 91) is about 12.7 from the corner yet hits, because each axis is compared on its own
    // and the band has square corners.
    expectHits(*rectangle, {
                               {"centre", {200, 200}, 8, false},
                               {"9 outside the left edge", {91, 200}, 8, true},
                               {"exactly at tolerance outside", {90, 200}, 8, true},
                               {"just beyond tolerance", {89.9, 200}, 8, false},
                               {"11 inside the bottom edge", {200, 289}, 8, false},
                               {"near the top edge", {250, 105}, 8, true},
                               {"beyond a corner diagonally", {91, 91}, 8, true},
                               {"11 above the top edge", {200, 89}, 8, false},
                           });
}

TEST(BoardItemGeometryTest, EraserHitsABandAroundTheEllipseOutline) {
    // Centre (200, 150), rx 100, ry 50, thickness 2: tolerance 9 for radius 8.
    const auto ellipse = makeShape(ShapeKind::ellipse, {100, 100}, {300, 200}, 2);
    // At (200, 108) the point is 8 inside the top, within 9. At (200, 120) it is 20 inside and at
    // (200, 90) it is 10 outside, so both miss.
    expectHits(*ellipse, {
                             {"centre", {200, 150}, 8, false},
                             {"on the right end", {300, 150}, 8, true},
                             {"on the top", {200, 100}, 8, true},
                             {"inside near the top", {200, 108}, 8, true},
                             {"well inside", {200, 120}, 8, false},
                             {"outside beyond the band", {200, 90}, 8, false},
                         });
}

TEST(BoardItemGeometryTest, FlatEllipseIsHitLikeASegment) {
    // The vertical radius is zero here, so the usual ellipse equation would divide by zero.
    // Tolerance is 4 + 1 = 5, which (50, 55) just meets.
    const auto flat = makeShape(ShapeKind::ellipse, {0, 50}, {100, 50}, 2);
    expectHits(*flat, {
                          {"on it", {50, 50}, 4, true},
                          {"within tolerance", {50, 55}, 4, true},
                          {"beyond tolerance", {50, 55.5}, 4, false},
                          {"past its end", {106, 50}, 4, false},
                      });
}

TEST(BoardItemGeometryTest, EraserHitsLinesAndArrowsByDistanceToTheSegment) {
    for (const ShapeKind kind : {ShapeKind::line, ShapeKind::arrow}) {
        const auto line = makeShape(kind, {0, 0}, {100, 100}, 2);
        // Tolerance is 1 + 1 = 2. The point (51, 49) is about 1.4 away and (52, 48) about 2.8. The
        // point (103, 103) lies on the endless line but about 4.2 past the end of the segment, so
        // it misses.
        expectHits(*line, {
                              {"on the segment", {50, 50}, 1, true},
                              {"within tolerance", {51, 49}, 1, true},
                              {"beyond tolerance", {52, 48}, 1, false},
                              {"beyond the end cap", {103, 103}, 1, false},
                          });
    }
}

TEST(BoardItemGeometryTest, EraserHitsATextOnlyInsideItsBox) {
    // Box from (10, 10) to (10 + 124, 10 + 25).
    const auto text = makeText({10, 10}, "0123456789", 20);
    // The box includes its corner, but a point 1 outside misses even with radius 20.
    expectHits(*text, {
                          {"inside", {70, 20}, 1, true},
                          {"on the corner", {134, 35}, 1, true},
                          {"just outside within the radius", {135, 20}, 20, false},
                          {"above within the radius", {70, 5}, 20, false},
                      });
}

TEST(BoardItemGeometryTest, EraserHitsAMarkerWithinItsRadiusPlusTolerance) {
    // Radius 16, thickness 2, eraser radius 8: hit up to 8 + 1 + 16 = 25 from the centre.
    const auto marker = makeMarker({100, 100}, 16, 2);
    // The diagonal point is 19 off on both axes, about 26.9 from the centre. A test against the
    // box widened by the radius, which reaches 125, would wrongly accept it.
    expectHits(*marker, {
                            {"24 away", {124, 100}, 8, true},
                            {"25 away", {100, 125}, 8, true},
                            {"26 away", {126, 100}, 8, false},
                            {"diagonal inside the box but too far", {119, 119}, 8, false},
                        });
}

TEST(BoardItemGeometryTest, EraserHitsStrokeSegmentsUsingTheStyleThicknessNotThePressure) {
    // Thickness 4 gives tolerance radius + 2; pressure 2.0 would double the drawn width but the
    // tolerance stays with the style thickness.
    const auto stroke = makeStroke({pressureSampleAt(0, 0, 2.0), pressureSampleAt(100, 0, 2.0),
                                    pressureSampleAt(100, 100, 2.0)},
                                   4.0);
    // The point (103, 50) is exactly 1 + 2 = 3 from the second segment. With radius 0 the
    // tolerance is 2, so 3.5 misses although the drawn half width is 4. The point (50, 50) shows
    // that the path is not treated as a filled area.
    expectHits(*stroke, {
                            {"on the first segment", {50, 0}, 1, true},
                            {"near the second segment", {103, 50}, 1, true},
                            {"inside the drawn width but beyond tolerance", {50, 3.5}, 0, false},
                            {"inside the corner", {50, 50}, 10, false},
                        });
    // A single sample forms no segment, so the distance to the point itself counts: 2 + 1 = 3.
    const auto dot = makeStroke({sampleAt(10, 10)}, 2.0);
    expectHits(*dot, {
                         {"one sample within reach", {13, 10}, 2, true},
                         {"one sample out of reach", {13.1, 10}, 2, false},
                     });
}

}  // namespace
}  // namespace corvane
