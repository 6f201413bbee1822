/*
 * Checks the pixels that CoverageRasterizer writes, against areas worked out by hand or by
 * painting the same shapes in two ways that must agree. Shapes arrive as PolygonEdges through
 * fill, or as short round lines through strokeCapsule, which are compared with the polygons
 * StrokeOutliner makes. The rasterizer works directly on the memory of an image, so the image must
 * outlive it and keep its buffer meanwhile. The last test follows a longer path: setRows picks a
 * band, setRecord keeps the coverage of what is drawn in it, and blendRecord applies that to
 * another image.
 */
#include "rendering/raster/CoverageRasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include "rendering/raster/StrokeOutliner.h"

namespace corvane {
namespace {

// The format stores one 32-bit word per pixel, which is what lets the tests hand its buffer over
// as std::uint32_t. The fill is needed because a new QImage has undefined pixels.
QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The last four constructor arguments are the clip as left, top, right and bottom, here the whole
// image. argb is not premultiplied: 0x80FF0000 means full red at half alpha. bits() first detaches
// the image from any copy that shares its buffer, so copies keep their pixels.
void fill(QImage& image, const PolygonEdges& edges, std::uint32_t argb) {
    CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                       image.height(), image.bytesPerLine(), 0, 0, image.width(), image.height())
        .fill(edges, argb);
}

// Both orders enclose the same area but wind in opposite directions. That makes no difference to a
// rectangle alone and decides whether it adds to or cancels another polygon in the same edges.
PolygonEdges rect(double l, double t, double r, double b, bool reversed = false) {
    PolygonEdges edges;
    const CanvasPath::Point forward[] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const CanvasPath::Point backward[] = {{l, t}, {l, b}, {r, b}, {r, t}};
    edges.addPolygon(reversed ? backward : forward, 4);
    return edges;
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

TEST(CoverageRasterizerTest, CoverageIsTheAreaOfThePixelInsideTheShape) {
    QImage image = blank(40, 40);
    // Expected alphas are the covered area times 255, rounded: 0.75 gives 191, 0.5 gives 128 and
    // the corner's 0.375 gives 96. The bottom lies exactly on a pixel boundary, so row 30 gets
    // nothing.
    fill(image, rect(10.25, 10.5, 20.75, 30.0), 0xFF000000u);
    EXPECT_EQ(alphaAt(image, 15, 20), 255);
    EXPECT_EQ(alphaAt(image, 10, 20), 191);  // 0.75 of the column
    EXPECT_EQ(alphaAt(image, 20, 20), 191);
    EXPECT_EQ(alphaAt(image, 15, 10), 128);  // half the row
    EXPECT_EQ(alphaAt(image, 10, 10), 96);   // 0.75 × 0.5
    EXPECT_EQ(alphaAt(image, 9, 20), 0);
    EXPECT_EQ(alphaAt(image, 15, 30), 0);

    // A diagonal edge through pixel centres covers each pixel it crosses by half.
    QImage triangle = blank(20, 20);
    PolygonEdges edges;
    const CanvasPath::Point points[] = {{0, 0}, {20, 20}, {0, 20}};
    edges.addPolygon(points, 3);
    fill(triangle, edges, 0xFF000000u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(alphaAt(triangle, i, i), 128) << i;
        // The pixel below the diagonal is covered whole. For i = 19 there is no row below, so the
        // check falls back to pixel (0, 0), which lies on the diagonal and is half covered.
        EXPECT_EQ(alphaAt(triangle, i + 1 < 20 ? i : 0, i + 1 < 20 ? i + 1 : 0),
                  i + 1 < 20 ? 255 : 128);
    }
}

TEST(CoverageRasterizerTest, OverlappingPartsOfOneShapeBlendOnceAndOppositeOnesCancel) {
    QImage image = blank(40, 20);
    PolygonEdges same = rect(0, 0, 20, 20);
    // These corners run the same way round as those of rect, so the winding number is 2 in columns
    // 10 to 19. Any number but zero counts as inside, and coverage stops at one whole pixel.
    const CanvasPath::Point second[] = {{10, 0}, {30, 0}, {30, 20}, {10, 20}};
    same.addPolygon(second, 4);
    fill(image, same, 0x80FF0000u);
    EXPECT_EQ(alphaAt(image, 5, 10), 128);
    EXPECT_EQ(alphaAt(image, 15, 10), 128);  // not 192: the union is painted once
    EXPECT_EQ(alphaAt(image, 25, 10), 128);

    QImage holed = blank(40, 20);
    PolygonEdges ring = rect(0, 0, 30, 20);
    // Inside the hole the two windings are 1 and -1 and add up to 0, which counts as outside.
    const CanvasPath::Point hole[] = {{10, 5}, {10, 15}, {20, 15}, {20, 5}};  // the other way round
    ring.addPolygon(hole, 4);
    fill(holed, ring, 0xFF00FF00u);
    EXPECT_EQ(alphaAt(holed, 5, 10), 255);
    EXPECT_EQ(alphaAt(holed, 15, 10), 0);
}

TEST(CoverageRasterizerTest, BlendsSourceOverInPremultipliedColour) {
    QImage image = blank(4, 4);
    // An opaque background has to stay exactly opaque: 128 from the source plus 255 × 127 / 255
    // from below is 255. The colours may be off by one through rounding.
    image.fill(qRgba(0, 0, 255, 255));
    fill(image, rect(0, 0, 4, 4), 0x80FF0000u);
    const QRgb pixel = image.pixel(1, 1);
    EXPECT_EQ(qAlpha(pixel), 255);
    EXPECT_NEAR(qRed(pixel), 128, 1);
    EXPECT_NEAR(qBlue(pixel), 127, 1);
}

// Pixels are blended several at a time: each must still get its own coverage over its own value.
// Painting over a pattern of four colours gives, pixel by pixel, what painting over each colour
// alone gives.
TEST(CoverageRasterizerTest, EachPixelBlendsOverItsOwnValue) {
    // The four differ in alpha, from nothing to opaque, so a blend that took a neighbour's value
    // would give a visibly different result.
    const QRgb backgrounds[] = {qRgba(0, 0, 0, 0), qRgba(200, 10, 60, 255), qRgba(30, 90, 20, 128),
                                qRgba(0, 0, 250, 250)};
    // Along a row the value moves by 3 + y modulo 4: row 0 goes through all four colours, row 3
    // alternates between two and row 1 keeps one. Neighbouring pixels thus meet both mixed and
    // uniform backgrounds.
    const auto patternAt = [](int x, int y) { return (x * 3 + y * 5 + x * y) % 4; };
    PolygonEdges slanted;
    const CanvasPath::Point points[] = {{1.3, 0.6}, {21.8, 4.2}, {17.1, 19.4}, {0.4, 14.9}};
    slanted.addPolygon(points, 4);
    // Width 23 is no multiple of 2, 4 or 8, so pixels are left over at the end of a row however
    // they are grouped.
    const auto paint = [&](QImage& image) {
        CoverageRasterizer rasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), 23, 21,
                                      image.bytesPerLine(), 0, 0, 23, 21);
        rasterizer.fill(slanted, 0x9C3366CCu);
        for (int i = 0; i < 12; ++i) {  // marks of odd and even widths at every offset
            // The radii run from 0.3 to 1.3, and every third mark is opaque while the others are
            // translucent.
            rasterizer.strokeCapsule(1.1 + i * 1.7, 3.0 + i * 1.4, 4.3 + i * 1.5, 2.2 + i * 1.6,
                                     0.3 + 0.25 * (i % 5), i % 3 == 0 ? 0xFF102030u : 0x70D0A080u);
        }
    };
    QImage patterned(23, 21, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 23; ++x) {
            patterned.setPixel(x, y, backgrounds[patternAt(x, y)]);
        }
    }
    paint(patterned);
    // Each run compares only the pixels where the pattern has this colour, so the four runs
    // together compare every pixel once.
    for (int colour = 0; colour < 4; ++colour) {
        QImage uniform(23, 21, QImage::Format_ARGB32_Premultiplied);
        uniform.fill(backgrounds[colour]);
        paint(uniform);
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 23; ++x) {
                if (patternAt(x, y) == colour) {
                    ASSERT_EQ(patterned.pixel(x, y), uniform.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// ... and by its own coverage: a rectangle with fractional sides (exact areas) painted whole or
// column by column, and marks painted with the whole clip or through one column at a time, give
// the same pixels over a varied background.
TEST(CoverageRasterizerTest, EachPixelBlendsByItsOwnCoverage) {
    // Each call makes a new image with the same pixels, so the images start out equal and share no
    // buffer. No channel exceeds the alpha, as premultiplied pixels require.
    const auto background = [] {
        QImage image(23, 21, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 23; ++x) {
                image.setPixel(x, y, qRgba(x * 9, y * 11, 200 - x * 5, 200 + (x + y) % 56));
            }
        }
        return image;
    };
    // Only the columns of the clip vary, and the rows always cover the full height.
    const auto rasterizer = [](QImage& image, int clipLeft, int clipRight) {
        return CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), 23, 21,
                                  image.bytesPerLine(), clipLeft, 0, clipRight, 21);
    };
    constexpr double kLeft = 1.25, kTop = 2.5, kRight = 19.75, kBottom = 18.25;
    QImage whole = background();
    rasterizer(whole, 0, 23).fill(rect(kLeft, kTop, kRight, kBottom), 0xA0336699u);
    QImage pieces = background();
    // Each piece is one column wide, cut to the rectangle at the ends: the first covers 1.25 to 2
    // and the last 19 to 19.75. No pixel belongs to two pieces, so none is blended twice.
    for (int x = 1; x < 20; ++x) {
        rasterizer(pieces, 0, 23)
            .fill(rect(std::max(kLeft, 1.0 * x), kTop, std::min(kRight, x + 1.0), kBottom),
                  0xA0336699u);
    }
    EXPECT_EQ(whole, pieces);

    // Taking an rvalue lets the rasterizer made for each clip be passed in directly.
    const auto marks = [](CoverageRasterizer&& target) {
        for (int i = 0; i < 12; ++i) {
            target.strokeCapsule(1.1 + i * 1.7, 3.0 + i * 1.4, 4.3 + i * 1.5, 2.2 + i * 1.6,
                                 0.3 + 0.25 * (i % 5), i % 3 == 0 ? 0xFF102030u : 0x70D0A080u);
        }
    };
    QImage marked = background();
    marks(rasterizer(marked, 0, 23));
    QImage columnByColumn = background();
    // The 23 clips do not overlap, and each gets all the marks in the same order, so a pixel is
    // blended through the same steps as with the whole clip. In a clip one column wide it has no
    // neighbour in its row to be blended with.
    for (int x = 0; x < 23; ++x) {
        marks(rasterizer(columnByColumn, x, x + 1));
    }
    EXPECT_EQ(marked, columnByColumn);
    // Without this check the test would pass if neither way painted anything.
    EXPECT_NE(marked, background());
}

TEST(CoverageRasterizerTest, ShapesReachingFarBeyondTheImageStillCoverItsInside) {
    QImage image = blank(30, 30);
    fill(image, rect(-1e7, 5, 1e7, 10), 0xFF000000u);
    for (const int x : {0, 15, 29}) {
        EXPECT_EQ(alphaAt(image, x, 7), 255);
        EXPECT_EQ(alphaAt(image, x, 4), 0);
        EXPECT_EQ(alphaAt(image, x, 10), 0);
    }
    // Entirely left of the image, or above it: nothing.
    QImage untouched = blank(30, 30);
    // This shape still crosses the rows of the image, so its left and right sides must cancel out
    // before column 0. The next one meets no row at all.
    fill(untouched, rect(-50, 0, -10, 30), 0xFF000000u);
    fill(untouched, rect(0, -50, 30, -1), 0xFF000000u);
    EXPECT_EQ(untouched, blank(30, 30));
}

TEST(CoverageRasterizerTest, TheClipLimitsWhatChanges) {
    QImage image = blank(30, 30);
    // Right and bottom are exclusive: the clip 10, 5, 20, 25 lets columns 10 to 19 and rows 5 to
    // 24 change.
    CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), 30, 30, image.bytesPerLine(),
                       10, 5, 20, 25)
        .fill(rect(0, 0, 30, 30), 0xFF000000u);
    EXPECT_EQ(alphaAt(image, 9, 10), 0);
    EXPECT_EQ(alphaAt(image, 10, 10), 255);
    EXPECT_EQ(alphaAt(image, 19, 24), 255);
    EXPECT_EQ(alphaAt(image, 20, 10), 0);
    EXPECT_EQ(alphaAt(image, 15, 4), 0);
    EXPECT_EQ(alphaAt(image, 15, 25), 0);
}

TEST(CoverageRasterizerTest, MarksAcrossTheClipChangeOnlyThePixelsInsideIt) {
    // Clips starting and ending on odd and even columns, marks across each of their edges.
    const int clips[][4] = {{10, 5, 20, 25}, {11, 6, 21, 24}, {0, 0, 7, 30}, {23, 0, 30, 30}};
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip[0]);
        QImage image = blank(30, 30);
        // Filling with a number stores it as the raw pixel, so the colours are premultiplied and
        // stay below the alpha of 40.
        image.fill(qRgba(10, 20, 30, 40));
        // The copy shares the buffer until bits() below detaches image from it. Taken after that
        // call, it would change along with the writes made through the pointer.
        const QImage before = image;
        CoverageRasterizer rasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), 30, 30,
                                      image.bytesPerLine(), clip[0], clip[1], clip[2], clip[3]);
        // The three marks of each round cross the left, right and top edges of the clip. Steps of
        // 3.3 put them at different fractions of a pixel. Where the clip ends with the image they
        // also start outside its memory.
        for (int i = 0; i < 9; ++i) {
            const double along = 0.3 + i * 3.3;
            rasterizer.strokeCapsule(clip[0] - 1.2, along, clip[0] + 0.9, along + 1.1, 0.8,
                                     0xFF000000u);
            rasterizer.strokeCapsule(clip[2] + 1.3, along, clip[2] - 1.1, along + 0.7, 1.4,
                                     0xC0FF0000u);
            rasterizer.strokeCapsule(along, clip[1] - 0.6, along + 1.0, clip[1] + 0.4, 1.0,
                                     0xFF000000u);
        }
        // Counting the changes inside keeps the test from passing when the marks are not drawn at
        // all.
        int changedInside = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= clip[0] && x < clip[2] && y >= clip[1] && y < clip[3];
                if (!inside) {
                    ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
                } else if (image.pixel(x, y) != before.pixel(x, y)) {
                    ++changedInside;
                }
            }
        }
        EXPECT_GT(changedInside, 20);
    }
}

TEST(CoverageRasterizerTest, ShapesWithCoordinatesThatAreNotNumbersAreNotDrawn) {
    QImage image = blank(10, 10);
    PolygonEdges edges = rect(0, 0, 10, 10);
    // One bad edge makes finite() false for the whole set, so the sound rectangle added before it
    // is not drawn either.
    edges.addEdge(0, 0, std::nan(""), 5);
    EXPECT_FALSE(edges.finite());
    fill(image, edges, 0xFF000000u);
    EXPECT_EQ(image, blank(10, 10));
}

TEST(CoverageRasterizerTest, ShortRoundLinesCoverLikeTheirOutlines) {
    // The direct capsule coverage of short lines against the exact-area fill of their outline
    // (round caps): the same ink, spread the same way, for widths below and above a pixel.
    struct Line {
        double x0, y0, x1, y1, width;
    };
    // Two slanted lines thinner than a pixel, a vertical one, an almost level one, and last a line
    // of no length, which both methods must paint as a disc of radius 2.
    const Line lines[] = {{5.2, 5.7, 9.9, 7.1, 0.5},
                          {10.5, 10.5, 13.5, 14.5, 0.9},
                          {3.3, 15.1, 3.3, 19.8, 2.0},
                          {12.0, 3.0, 18.4, 3.6, 3.5},
                          {8.0, 8.0, 8.0, 8.0, 4.0}};
    for (const Line& line : lines) {
        SCOPED_TRACE(line.width);
        QImage direct = blank(24, 24);
        CoverageRasterizer rasterizer(reinterpret_cast<std::uint32_t*>(direct.bits()), 24, 24,
                                      direct.bytesPerLine(), 0, 0, 24, 24);
        // The capsule takes half the width. The result is asserted because a false return means
        // that nothing here may be compared: the mark was left to the outline path.
        ASSERT_TRUE(rasterizer.strokeCapsule(line.x0, line.y0, line.x1, line.y1, line.width / 2,
                                             0xFF000000u));
        QImage outlined = blank(24, 24);
        PolygonEdges edges;
        DevicePolyline polyline;
        // A line of no length is given as a single point with this flag set, so that it still
        // counts as a stroke and gets its round cap. The equal second point is left out.
        polyline.hasSegments = true;
        polyline.points.push_back({line.x0, line.y0});
        if (line.x0 != line.x1 || line.y0 != line.y1) {
            polyline.points.push_back({line.x1, line.y1});
        }
        StrokeOutliner(line.width / 2, StrokeCap::round, StrokeJoin::round)
            .outline(polyline, edges);
        fill(outlined, edges, 0xFF000000u);
        // The two sums compare the amount of ink and the largest difference compares where it
        // lies. Both have room to spare, as the direct coverage only approximates the exact areas:
        // 12 percent in all, and 96 of 255 in a single pixel.
        double inkDirect = 0;
        double inkOutlined = 0;
        int largest = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                inkDirect += alphaAt(direct, x, y);
                inkOutlined += alphaAt(outlined, x, y);
                largest =
                    std::max(largest, std::abs(alphaAt(direct, x, y) - alphaAt(outlined, x, y)));
            }
        }
        EXPECT_NEAR(inkDirect / inkOutlined, 1.0, 0.12);
        EXPECT_LE(largest, 96);
    }
    // Larger marks are left to the outline path.
    QImage image = blank(24, 24);
    // False tells the caller to outline the line and fill it instead.
    EXPECT_FALSE(CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), 24, 24,
                                    image.bytesPerLine(), 0, 0, 24, 24)
                     .strokeCapsule(0, 0, 300, 300, 2.0, 0xFF000000u));
}

// A band of rows sees a wavy ribbon that crosses it again and again and turns far above and
// below: filled for those rows, the band's pixels are exactly those of the whole polygon.
TEST(CoverageRasterizerTest, APolygonAddedForRowsKeepsThePixelsOfThoseRows) {
    // Each side swings 50 rows around its middle with a period of about 31 columns, so it passes
    // through rows 20 to 35 many times and turns outside them. The second side is shifted and
    // wobbles, so the sides also cross each other.
    std::vector<CanvasPath::Point> ribbon;
    for (int i = 0; i <= 110; ++i) {  // one side there, the other side back, overlapping it
        ribbon.push_back({3.0 + i + 0.37 * std::sin(i * 1.7), 28.0 + 50.0 * std::sin(i * 0.2)});
    }
    for (int i = 110; i >= 0; --i) {
        ribbon.push_back(
            {3.0 + i, 34.0 + 50.0 * std::sin(i * 0.2 + 0.3) + 3.0 * std::sin(i * 2.3)});
    }
    constexpr int kTop = 20;
    constexpr int kBottom = 36;
    // Both polygons are clipped to the same rows, so the images can differ only within the band.
    // The translucent colour would show coverage that was blended twice.
    const auto paint = [&](const PolygonEdges& edges) {
        QImage image = blank(120, 60);
        CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), 120, 60,
                           image.bytesPerLine(), 0, kTop, 120, kBottom)
            .fill(edges, 0x80204060u);
        return image;
    };
    PolygonEdges whole;
    whole.addPolygon(ribbon);
    PolygonEdges forRows;
    forRows.addPolygonForRows(ribbon, kTop, kBottom);
    EXPECT_EQ(paint(forRows), paint(whole));
    EXPECT_NE(paint(whole), blank(120, 60));
    // Matching pixels alone would also come from keeping every edge; the count shows that limiting
    // the rows really shortens the work.
    EXPECT_LT(forRows.edges().size(), whole.edges().size() / 2);
}

// Kept coverage stands in for the shapes: painted band by band over one background with records,
// then blended over another, it gives that background exactly what covering the shapes gives it
// (fills with long inside runs and edges at every slant, overlapping capsules thick and thin, a
// fill of two parts with rows of nothing between them); with some columns needed, only those
// change; blended a few rows at a time, as the rows of a band are shared out, it gives the same.
TEST(CoverageRasterizerTest, AKeptRecordBlendsLikeCoveringItsShapesOverAnyPixels) {
    constexpr int kWidth = 130;
    constexpr int kHeight = 70;
    constexpr int kBand = 16;
    // The swing is 25 rows here, which keeps the ribbon inside the image and leads it through
    // several bands.
    std::vector<CanvasPath::Point> ribbon;
    for (int i = 0; i <= 110; ++i) {
        ribbon.push_back({3.0 + i + 0.37 * std::sin(i * 1.7), 28.0 + 25.0 * std::sin(i * 0.2)});
    }
    for (int i = 110; i >= 0; --i) {
        ribbon.push_back(
            {3.0 + i, 34.0 + 25.0 * std::sin(i * 0.2 + 0.3) + 3.0 * std::sin(i * 2.3)});
    }
    PolygonEdges ribbonEdges;
    ribbonEdges.addPolygon(ribbon);
    // The rectangle ends in row 6 and the triangle starts in row 11, so rows 7 to 10 are empty in
    // the middle of the first band.
    PolygonEdges twoParts = rect(20.5, 2.3, 60.5, 6.6);
    const CanvasPath::Point lower[] = {{30.2, 11.4}, {90.7, 12.1}, {70.3, 14.8}};
    twoParts.addPolygon(lower, 3);
    // The shapes overlap and some are translucent, so their order affects the pixels, and a record
    // has to blend them in the order they were drawn.
    const auto shapes = [&](CoverageRasterizer& rasterizer) {
        rasterizer.fill(rect(10.3, 5.6, 120.2, 60.9), 0x5A20C040u);
        rasterizer.fill(twoParts, 0xC0106080u);
        rasterizer.fill(ribbonEdges, 0xFF8010A0u);
        for (int i = 0; i < 20; ++i) {
            // The radii run from 0.2 to 2.2, with opaque and translucent capsules in turn.
            rasterizer.strokeCapsule(4.2 + i * 6.1, 50.0 + (i % 7) * 2.3, 7.9 + i * 6.0,
                                     44.5 + (i % 5) * 3.1, 0.2 + 0.4 * (i % 6),
                                     i % 2 == 0 ? 0xFF000000u : 0x90F0E010u);
        }
    };
    const auto background = [](int seed) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Premultiplied channels may not exceed the alpha, hence the remainders by alpha +
                // 1 below. The seed shifts the alpha, so backgrounds 1 and 2 differ.
                const int alpha = (x * 7 + y * 13 + seed * 31) % 256;
                image.setPixel(x, y,
                               qRgba((x * seed) % (alpha + 1), (y * 3) % (alpha + 1),
                                     (x + y) % (alpha + 1), alpha));
            }
        }
        return image;
    };
    const auto rasterizerOver = [](QImage& image) {
        return CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), kWidth, kHeight,
                                  image.bytesPerLine(), 0, 0, kWidth, kHeight);
    };

    QImage recorded = background(1);
    // 70 / 16 + 1 gives five bands. The last one runs from row 64 to 80, past the end of the
    // image, and has only six rows to paint.
    std::vector<CoverageRecord> records(kHeight / kBand + 1);
    CoverageRasterizer recorder = rasterizerOver(recorded);
    for (std::size_t band = 0; band < records.size(); ++band) {
        // Every band gets all the shapes, limited to its own rows. The rows are set before the
        // record is attached, and the record is detached before the next band, so each one holds
        // the coverage of a single band.
        recorder.setRows(static_cast<int>(band) * kBand, static_cast<int>(band + 1) * kBand);
        recorder.setRecord(&records[band]);
        shapes(recorder);
        recorder.setRecord(nullptr);
    }
    QImage expected = background(1);
    CoverageRasterizer whole = rasterizerOver(expected);
    shapes(whole);
    // Keeping records must not change what is painted, and the bands must join without a seam.
    ASSERT_EQ(recorded, expected);

    // The records were made over background 1, so to match this image they must hold coverage and
    // colour, not pixels already blended.
    QImage covered = background(2);
    CoverageRasterizer direct = rasterizerOver(covered);
    shapes(direct);
    using Rect = CoverageRasterizer::Rect;
    // A pixel is needed when it lies between left and right and also in one of the rectangles; no
    // rectangles means no such limit.
    struct Case {
        const char* name;
        int left;
        int right;
        std::vector<Rect> within;  // as a region gives them
        int sliceRows = kBand;     // rows blended at a time
    };
    // Slices of 5 and of 3 rows both leave a last slice of one row in a band of 16. The set of six
    // rectangles leaves gaps one pixel wide, at column 60 and at row 40, and has one rectangle a
    // single column wide.
    const std::vector<Case> cases = {
        {"every column", 0, kWidth, {}},
        {"some columns", 37, 81, {}},
        {"a few rows at a time", 0, kWidth, {}, 5},
        {"a few rows of rectangles at a time", 0, kWidth, {{25, 3, 60, 13}, {0, 13, 130, 50}}, 3},
        {"rectangles",
         0,
         kWidth,
         {{0, 3, 20, 9},
          {25, 3, 60, 9},
          {61, 3, 130, 9},
          {5, 9, 6, 40},
          {40, 9, 100, 40},
          {0, 41, 130, 70}}},
        {"rectangles in some columns", 30, 90, {{0, 20, 50, 52}, {60, 20, 120, 52}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage blended = background(2);
        CoverageRasterizer replayer = rasterizerOver(blended);
        replayer.setNeededColumns(c.left, c.right);
        for (std::size_t band = 0; band < records.size(); ++band) {
            const int bandTop = static_cast<int>(band) * kBand;
            for (int top = bandTop; top < bandTop + kBand; top += c.sliceRows) {
                // The last slice is cut at the end of the band, because the record passed below
                // covers no rows beyond it.
                const int bottom = std::min(top + c.sliceRows, bandTop + kBand);
                replayer.setRows(top, bottom);
                std::vector<Rect> within;  // cut to the band's rows, as the banded painter does
                // The rectangles are cut to the band and not to the slice, so blendRecord has to
                // keep to the rows from setRows as well. Otherwise the slices would blend the same
                // rows several times.
                for (const Rect& rect : c.within) {
                    if (rect.bottom > bandTop && rect.top < bandTop + kBand) {
                        within.push_back({rect.left, std::max(rect.top, bandTop), rect.right,
                                          std::min(rect.bottom, bandTop + kBand)});
                    }
                }
                // An empty list means no limit to blendRecord, so a band that no rectangle touches
                // must be skipped or it would be blended whole. With rectangles in rows 20 to 51
                // this skips the first and the last band.
                if (!c.within.empty() && within.empty()) {
                    continue;
                }
                replayer.blendRecord(records[band], within);
            }
        }
        const QImage untouched = background(2);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside =
                    c.within.empty() ||
                    std::any_of(c.within.begin(), c.within.end(), [&](const Rect& r) {
                        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    });
                const bool needed = x >= c.left && x < c.right && inside;
                // Needed pixels must match direct painting exactly, and all others must still be
                // the background.
                ASSERT_EQ(blended.pixel(x, y), (needed ? covered : untouched).pixel(x, y))
                    << x << "," << y;
            }
        }
    }
    // If the shapes changed nothing, empty records would pass all the cases above.
    EXPECT_NE(covered, background(2));
}

}  // namespace
}  // namespace corvane
