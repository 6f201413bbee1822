/*
 * Compares filled stroke outlines with independent references. A polyline goes through the
 * outliner into polygon edges, and the coverage rasterizer fills those into an image of fixed
 * size. That image is held against QPainter's stroke of the same line, against distances to the
 * polyline sampled within pixels, or against the outline made for a band of rows only. The helpers
 * for drawing, comparing and building shapes are shared between the tests.
 */
#include "rendering/raster/StrokeOutliner.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace corvane {
namespace {

constexpr int kSize = 120;

QImage blank() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The outliner takes half the width, while callers here pass the full width as for a QPen. Filling
// with opaque black puts the coverage straight into the alpha channel, the only channel the
// comparisons with references read.
QImage strokeOurs(const DevicePolyline& line, double width, StrokeCap cap, StrokeJoin join) {
    QImage image = blank();
    PolygonEdges edges;
    StrokeOutliner(width / 2.0, cap, join).outline(line, edges);
    CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), kSize, kSize,
                       image.bytesPerLine(), 0, 0, kSize, kSize)
        .fill(edges, 0xFF000000u);
    return image;
}

// Reads points[0] unconditionally, so the line needs at least one point.
QImage strokeQt(const DevicePolyline& line, double width, Qt::PenCapStyle cap,
                Qt::PenJoinStyle join) {
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(4.0);
    painter.setPen(pen);
    QPainterPath path;
    path.moveTo(line.points[0].x, line.points[0].y);
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        path.lineTo(line.points[i].x, line.points[i].y);
    }
    if (line.closed) {
        // Closing joins the last point to the first; a plain lineTo back to the start would leave
        // two caps there instead.
        path.closeSubpath();
    }
    painter.drawPath(path);
    return image;
}

struct Comparison {
    double meanDifference = 0;  // alpha levels per pixel
    int pixelsFarOff = 0;       // more than 64 levels apart
};

Comparison compare(const QImage& a, const QImage& b) {
    Comparison result;
    double total = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int d = std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
            total += d;
            // Counted apart from the mean, since a few badly wrong pixels would vanish in an
            // average over 14400.
            result.pixelsFarOff += d > 64 ? 1 : 0;
        }
    }
    result.meanDifference = total / (kSize * kSize);
    return result;
}

// Polylines that exercise joins in both directions, sharp turns, a reversal and a closed loop.
std::vector<DevicePolyline> shapes() {
    std::vector<DevicePolyline> lines;
    DevicePolyline zigzag;
    zigzag.hasSegments = true;
    for (int i = 0; i < 8; ++i) {
        zigzag.points.push_back({10.0 + i * 13.0, i % 2 == 0 ? 20.0 : 50.5});
    }
    lines.push_back(zigzag);
    DevicePolyline spiral;
    spiral.hasSegments = true;
    // Nearly three turns, each about 14.7 further out than the one before. Strokes 9 wide leave a
    // gap between turns, while those 15 wide run into their neighbour.
    for (int i = 0; i < 60; ++i) {
        const double a = i * 0.3;
        const double r = 8.0 + i * 0.7;
        spiral.points.push_back({60.0 + r * std::cos(a), 65.0 + r * std::sin(a)});
    }
    lines.push_back(spiral);
    DevicePolyline reversal;
    reversal.hasSegments = true;
    // The line turns back on itself at an angle of about 9 degrees. A miter there would be some 13
    // times the stroke width, far over the limit of 4 set on the QPen.
    reversal.points = {{20, 90}, {90, 95}, {30, 100}};
    lines.push_back(reversal);
    DevicePolyline square;
    square.hasSegments = true;
    square.closed = true;
    // The first point is not repeated at the end; the closed flag supplies the fourth side.
    square.points = {{30, 30}, {90, 30}, {90, 90}, {30, 90}};
    lines.push_back(square);
    return lines;
}

TEST(StrokeOutlinerTest, StrokesMatchQPaintersForEveryCapAndJoin) {
    struct Style {
        StrokeCap cap;
        StrokeJoin join;
        Qt::PenCapStyle qtCap;
        Qt::PenJoinStyle qtJoin;
    };
    const Style styles[] = {
        {StrokeCap::round, StrokeJoin::round, Qt::RoundCap, Qt::RoundJoin},
        {StrokeCap::square, StrokeJoin::bevel, Qt::SquareCap, Qt::BevelJoin},
        {StrokeCap::butt, StrokeJoin::miter, Qt::FlatCap, Qt::SvgMiterJoin},
    };
    int index = 0;
    for (const DevicePolyline& line : shapes()) {
        for (const Style& style : styles) {
            for (const double width : {1.5, 6.0, 15.0}) {
                SCOPED_TRACE(::testing::Message() << "shape " << index << " width " << width
                                                  << " cap " << static_cast<int>(style.cap));
                const Comparison c = compare(strokeOurs(line, width, style.cap, style.join),
                                             strokeQt(line, width, style.qtCap, style.qtJoin));
                EXPECT_LT(c.meanDifference, 1.0);
                // QPainter's own round joins bulge a little where a wide stroke curls tightly.
                EXPECT_LE(c.pixelsFarOff, 8);
            }
        }
        ++index;
    }
}

// Projects the point onto the segment and clamps to its ends, so beyond an end the distance is to
// that end point. From (0,0) to (10,0), the point (13,4) gives t = 1.3, clamped to 1, and a
// distance of 5. The two ends must differ, or the division is 0 by 0.
double distanceToSegment(double px, double py, CanvasPath::Point a, CanvasPath::Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

TEST(StrokeOutlinerTest, RoundStrokesCoverWhatLiesWithinHalfTheWidthOfThePolyline) {
    // The exact round-capped, round-joined stroke is every point within half the width of the
    // polyline; its coverage, sampled 8 x 8 per pixel, is the reference. Pixels wholly inside or
    // outside it must come out so; pixels on its edge may differ a little where the outline
    // overlaps itself (inner joins), since coverage there is the pixel's mean winding.
    const DevicePolyline spiral = shapes()[1];
    const double width = 9.0;
    const QImage ours = strokeOurs(spiral, width, StrokeCap::round, StrokeJoin::round);
    int worstInsideOrOutside = 0;
    double edgeDifference = 0.0;
    int edgePixels = 0;
    // Every second row and column is enough: each pixel tested costs 64 samples against 59
    // segments.
    for (int y = 0; y < kSize; y += 2) {
        for (int x = 0; x < kSize; x += 2) {
            int inside = 0;
            for (int sy = 0; sy < 8; ++sy) {
                for (int sx = 0; sx < 8; ++sx) {
                    // Samples sit in the middle of their cells, from 0.0625 to 0.9375 across the
                    // pixel, so none falls on a pixel border.
                    const double px = x + (sx + 0.5) / 8.0;
                    const double py = y + (sy + 0.5) / 8.0;
                    double nearest = 1e9;
                    for (std::size_t i = 0; i + 1 < spiral.points.size(); ++i) {
                        nearest = std::min(nearest, distanceToSegment(px, py, spiral.points[i],
                                                                      spiral.points[i + 1]));
                    }
                    inside += nearest <= width / 2.0 ? 1 : 0;
                }
            }
            // Scales the sample count to alpha levels: 32 of 64 gives 127, and 64 gives 255.
            const int difference = std::abs(qAlpha(ours.pixel(x, y)) - inside * 255 / 64);
            if (inside == 0 || inside == 64) {
                worstInsideOrOutside = std::max(worstInsideOrOutside, difference);
            } else {
                edgeDifference += difference;
                ++edgePixels;
            }
        }
    }
    EXPECT_LE(worstInsideOrOutside, 16);  // 8 x 8 samples can miss a sliver
    EXPECT_LT(edgeDifference / edgePixels, 12.0);
}

TEST(StrokeOutlinerTest, ACollapsedPolylineShowsItsCap) {
    DevicePolyline dot;
    dot.hasSegments = true;
    dot.points = {{60, 60}};
    const QImage round = strokeOurs(dot, 10.0, StrokeCap::round, StrokeJoin::round);
    EXPECT_EQ(qAlpha(round.pixel(60, 60)), 255);
    // The radius is 5. The far corner of this pixel is about 4.1 from the centre, so it is fully
    // covered, while the near corner of pixel (64, 64) is about 5.7 away and outside the disc.
    EXPECT_EQ(qAlpha(round.pixel(63, 60)), 255);
    EXPECT_EQ(qAlpha(round.pixel(64, 64)), 0);
    const QImage square = strokeOurs(dot, 10.0, StrokeCap::square, StrokeJoin::round);
    // The square cap spans 55 to 65 both ways, which takes in the corner pixel that the disc
    // missed.
    EXPECT_EQ(qAlpha(square.pixel(64, 64)), 255);
    // A butt cap adds no length, so a stroke of no length has no area.
    EXPECT_EQ(strokeOurs(dot, 10.0, StrokeCap::butt, StrokeJoin::round), blank());
    dot.hasSegments = false;  // a lone move draws nothing
    EXPECT_EQ(strokeOurs(dot, 10.0, StrokeCap::round, StrokeJoin::round), blank());
}

// A band of rows sees a long stroke that leaves and comes back across it, turning far above and
// below: the pixels in the band are exactly those of the whole outline, for every join and cap.
TEST(StrokeOutlinerTest, OutliningForRowsKeepsThePixelsOfThoseRows) {
    DevicePolyline line;
    line.hasSegments = true;
    // About three and a half waves between roughly -18 and 130, crossing rows 40 to 72 again and
    // again. The small sine terms make the points uneven, giving joins of many different angles.
    for (int i = 0; i <= 110; ++i) {
        const double x = 3.0 + 1.0 * i + 0.37 * std::sin(i * 1.7);
        const double wave = std::sin(i * 0.2) * 70.0 + 56.0;
        line.points.push_back({x, wave + 4.0 * std::sin(i * 2.3)});
    }
    constexpr int kTop = 40;
    constexpr int kRows = 32;
    const auto paint = [&](StrokeOutliner outliner, bool forRows, bool closed,
                           std::size_t* edgeCount) {
        DevicePolyline shape = line;
        shape.closed = closed;
        QImage image = blank();
        PolygonEdges edges;
        if (forRows) {
            outliner.outlineForRows(shape, kTop, kTop + kRows, edges);
        } else {
            outliner.outline(shape, edges);
        }
        *edgeCount = edges.edges().size();
        // Both variants are filled with the same row clip, so the full outline also leaves pixels
        // only in the band and the images can be compared whole.
        CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), kSize, kSize,
                           image.bytesPerLine(), 0, kTop, kSize, kTop + kRows)
            .fill(edges, 0x80204060u);
        return image;
    };
    for (const StrokeJoin join : {StrokeJoin::round, StrokeJoin::miter, StrokeJoin::bevel}) {
        for (const StrokeCap cap : {StrokeCap::round, StrokeCap::square, StrokeCap::butt}) {
            for (const bool closed : {false, true}) {
                // Packs the case into one number: join in the tens, cap in the units, and 100
                // added for a closed line.
                SCOPED_TRACE(static_cast<int>(join) * 10 + static_cast<int>(cap) +
                             (closed ? 100 : 0));
                std::size_t all = 0;
                std::size_t near = 0;
                const QImage whole = paint(StrokeOutliner(3.5, cap, join), false, closed, &all);
                const QImage rows = paint(StrokeOutliner(3.5, cap, join), true, closed, &near);
                EXPECT_EQ(rows, whole);
                // Equality alone would also hold if both images were empty.
                EXPECT_NE(whole, blank());
                EXPECT_LT(near, all);  // the turns far off the rows are left out
            }
        }
    }
}

}  // namespace
}  // namespace corvane
