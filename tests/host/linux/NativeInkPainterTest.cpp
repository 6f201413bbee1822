/*
 * Draws ink commands and tiles onto an in-memory image and checks single pixels of the result. The
 * helpers build on one another: dabs go into a command, commands into a frame, and frames together
 * with tile frames into `drawn`, which returns the image the tests read. Each call of `drawn`
 * starts from a transparent image, so no drawing carries over from one test to the next. Solid ink
 * is compared exactly at pixels inside a shape, while edges and blends are checked through alpha,
 * with a tolerance where the value is rounded.
 */
#include "host/linux/NativeInkPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace corvane::host {
namespace {

// At full alpha the premultiplied and the plain ARGB value are equal, so a pixel of the
// premultiplied image can be compared with these constants directly.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Rotation, aspect ratio and opacity keep the defaults of NativeInkDab; a test that needs other
// values writes them into the command's `dabs` afterwards.
NativeInkDab dab(double x, double y, double radius) {
    NativeInkDab d;
    d.x = x;
    d.y = y;
    d.radius = radius;
    return d;
}

NativeInkBrushCommand command(std::string kind, std::vector<NativeInkDab> dabs,
                              std::uint32_t argb = kRed) {
    NativeInkBrushCommand c;
    c.kind = std::move(kind);
    // Reads `c.kind` because `kind` has been moved from by now. The ribbons and "dab" take the
    // last branch, "sourceOver".
    c.blendMode = c.kind == "marker"      ? "marker"
                  : c.kind == "eraseMask" ? "eraseMask"
                                          : "sourceOver";
    c.argbColor = argb;
    c.strokeCap = "round";
    c.strokeJoin = "round";
    c.dabs = std::move(dabs);
    return c;
}

NativeProcessedInkFrame frameOf(std::vector<NativeInkBrushCommand> commands) {
    NativeProcessedInkFrame frame;
    frame.commands = std::move(commands);
    return frame;
}

// A tile of `width` × `height` pixels, all of one premultiplied ARGB value but for the rows
// listed in `clearRows`.
NativeInkTileFrame tileFrame(int width, int height, double scale, std::uint32_t argb,
                             std::vector<int> clearRows = {}) {
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
    for (const int row : clearRows) {
        // Zero is a fully transparent pixel. In a tile 2 wide, row 1 clears elements 2 and 3; a
        // row must be below `height`, or the fill would leave the buffer.
        std::fill_n(pixels->begin() + row * width, width, 0U);
    }
    NativeInkTile tile;
    tile.width = width;
    tile.height = height;
    // Four bytes for each 32-bit pixel and no padding, which matches the gapless vector above.
    tile.strideBytes = width * 4;
    tile.image = {width, height, std::move(pixels)};
    NativeInkTileFrame frame;
    frame.contentsScale = scale;
    frame.tiles.push_back(tile);
    return frame;
}

// The ink drawn on a transparent image of `width` × `height` pixels, or on `below`.
QImage drawn(const std::vector<NativeProcessedInkFrame>& frames,
             const std::vector<NativeInkTileFrame>& tileFrames = {}, int width = 64,
             int height = 48) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, alpha 0 would not mean "nothing
    // drawn here".
    image.fill(Qt::transparent);
    QPainter painter(&image);
    NativeInkPainter::paint(painter, frames, tileFrames);
    return image;
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// Two equal centres make a segment of length zero, which has no direction to lay a band across. x
// = 23 is 3 from the centre and inside radius 5; x = 27 is 7 away and outside.
TEST(NativeInkPainterTest, RibbonWithDabsOnOneSpotDrawsOnlyTheirEllipses) {
    const QImage image = drawn({frameOf({command("ribbon", {dab(20, 20, 5), dab(20, 20, 5)})})});
    EXPECT_EQ(image.pixel(20, 20), kRed);
    EXPECT_EQ(image.pixel(23, 20), kRed);
    EXPECT_EQ(alphaAt(image, 27, 20), 0);
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
}

TEST(NativeInkPainterTest, RibbonOfRadiusZeroIsAHairlineBandWithoutEllipses) {
    // Centres on pixel row 20: a band 0.2 wide covers a fifth of each pixel on it.
    const QImage image = drawn(
        {frameOf({command("ribbon", {dab(10, 20.5, 0), dab(30, 20.5, 0), dab(50, 20.5, 0)})})});
    // A fifth of 255 is 51; the tolerance leaves room for how the rasteriser rounds coverage.
    EXPECT_NEAR(alphaAt(image, 30, 20), 51, 12);
    EXPECT_EQ(alphaAt(image, 30, 19), 0);
    EXPECT_EQ(alphaAt(image, 30, 21), 0);
    // Two pixels before the first dab at x = 10: the band must not reach past its end.
    EXPECT_EQ(alphaAt(image, 8, 20), 0);
}

TEST(NativeInkPainterTest, RibbonFoldingOverItselfStaysFilled) {
    // Out to the right and back along nearly the same line: the band overlaps itself, which an
    // even-odd fill would leave as a hole between the dabs.
    const QImage image =
        drawn({frameOf({command("ribbon", {dab(5, 20, 6), dab(55, 20, 6), dab(5, 22, 6)})})});
    // At x = 30 the way back is centred on y = 21, so both passes, each 12 wide, cover this pixel.
    EXPECT_EQ(image.pixel(30, 21), kRed);
    EXPECT_EQ(image.pixel(20, 20), kRed);
}

// With rotation 0 the nib lies along x: a stroke going down gets its full width, and one going
// across gets almost none.
TEST(NativeInkPainterTest, NibRibbonIsBroadAcrossTheNibAndAHairlineAlongIt) {
    NativeInkBrushCommand down = command("calligraphyRibbon", {dab(20, 5, 5), dab(20, 40, 5)});
    const QImage broad = drawn({frameOf({down})});
    // Width 10: from x = 15 to 25.
    EXPECT_EQ(broad.pixel(16, 20), kRed);
    EXPECT_EQ(broad.pixel(24, 20), kRed);
    EXPECT_EQ(alphaAt(broad, 14, 20), 0);
    EXPECT_EQ(alphaAt(broad, 26, 20), 0);

    const QImage flat =
        drawn({frameOf({command("calligraphyRibbon", {dab(5, 20, 5), dab(50, 20, 5)})})});
    for (const int y : {19, 20, 21}) {
        // A faint trace is accepted here, since a hairline may still leave a little coverage.
        EXPECT_LT(alphaAt(flat, 30, y), 8) << y;
    }

    // Turned a quarter, the same nib drawn across is broad.
    NativeInkBrushCommand turned = command("calligraphyRibbon", {dab(5, 20, 5), dab(50, 20, 5)});
    for (NativeInkDab& d : turned.dabs) {
        d.rotation = std::numbers::pi / 2;
    }
    // The nib now stands upright, so the band runs from y = 15 to 25 and row 24 is inside it.
    EXPECT_EQ(drawn({frameOf({turned})}).pixel(30, 24), kRed);
}

TEST(NativeInkPainterTest, NibRibbonOfOneDabIsACircleOfItsRadius) {
    NativeInkBrushCommand single = command("calligraphyRibbon", {dab(20, 20, 6)});
    single.dabs[0].aspectRatio = 3;
    single.dabs[0].opacity = 0;  // a nib ribbon ignores the dabs' opacities
    const QImage image = drawn({frameOf({single})});
    EXPECT_EQ(image.pixel(20, 24), kRed);
    EXPECT_EQ(image.pixel(24, 20), kRed);
    // 8 from the centre: outside a circle of radius 6, but inside a dab stretched along x by the
    // aspect ratio of 3.
    EXPECT_EQ(alphaAt(image, 28, 20), 0);
}

TEST(NativeInkPainterTest, MarkerSegmentIsAsWideAsTheTwoRadiiTogether) {
    const QImage image =
        drawn({frameOf({command("marker", {dab(10, 20.5, 2), dab(50, 20.5, 3)})})});
    // Width 5 about y = 20.5: rows 18 to 22 exactly.
    EXPECT_EQ(image.pixel(30, 22), kRed);
    EXPECT_EQ(image.pixel(30, 18), kRed);
    EXPECT_EQ(alphaAt(image, 30, 23), 0);
    EXPECT_EQ(alphaAt(image, 30, 17), 0);

    // A single dab has no segment to stroke, yet it must leave a mark. x = 25 is 5 from the
    // centre, beyond the radius of 3.
    const QImage single = drawn({frameOf({command("marker", {dab(20, 20, 3)})})});
    EXPECT_EQ(single.pixel(20, 20), kRed);
    EXPECT_EQ(alphaAt(single, 25, 20), 0);
}

TEST(NativeInkPainterTest, DabAspectBelowOneIsACircleAndAboveOneStretchesAlongTheRotation) {
    const struct {
        double aspect;
        double rotation;
        bool wide;  // (27, 20) inside
        bool tall;  // (20, 27) inside
    } cases[] = {
        {0.5, 0, false, false},
        {1, 0, false, false},
        {2, 0, true, false},
        {2, std::numbers::pi / 2, false, true},
    };
    // The points 3 from the centre are inside in each case; at aspect 0.5 one of them would fall
    // out if the dab were squeezed to a half-width of 2.5. The points 7 away lie beyond radius 5
    // and are reached only by stretching, along x at rotation 0 and along y after a quarter turn.
    for (const auto& c : cases) {
        NativeInkBrushCommand d = command("dab", {dab(20, 20, 5)});
        d.dabs[0].aspectRatio = c.aspect;
        d.dabs[0].rotation = c.rotation;
        const QImage image = drawn({frameOf({d})});
        SCOPED_TRACE(c.aspect);
        EXPECT_EQ(image.pixel(23, 20), kRed);
        EXPECT_EQ(image.pixel(20, 23), kRed);
        EXPECT_EQ(alphaAt(image, 27, 20) > 0, c.wide);
        EXPECT_EQ(alphaAt(image, 20, 27) > 0, c.tall);
    }
}

TEST(NativeInkPainterTest, ColourAlphaIsTheProductOfAllThreeOpacitiesClamped) {
    const struct {
        std::uint32_t argb;
        double opacity;
        double dabOpacity;
        int alpha;
    } cases[] = {
        {0x80FF0000, 0.5, 0.5, 32},  // 128 / 255 × 0.25
        {0xFFFF0000, 3, 1, 255},     // above 1 is limited
        {0xFFFF0000, 0, 1, 0},
        {0x80FF0000, 3, 0.5, 192},  // 128 × 1.5
    };
    // The limit applies to the whole product, not to each factor: 128 × 3 × 0.5 gives 192, whereas
    // limiting the opacity 3 to 1 first would give 64.
    for (const auto& c : cases) {
        NativeInkBrushCommand d = command("dab", {dab(20, 20, 8)}, c.argb);
        d.opacity = c.opacity;
        d.dabs[0].opacity = c.dabOpacity;
        const QRgb pixel = drawn({frameOf({d})}).pixel(20, 20);
        EXPECT_NEAR(qAlpha(pixel), c.alpha, 1) << c.argb << " " << c.opacity;
        if (c.alpha > 0) {
            // Pure red: premultiplied, red equals alpha.
            EXPECT_NEAR(qRed(pixel), qAlpha(pixel), 1);
            EXPECT_EQ(qGreen(pixel), 0);
            EXPECT_EQ(qBlue(pixel), 0);
        }
    }
}

// The first dab drops out by its radius and the second by its opacity. Comparing whole images
// means that even a faint trace anywhere fails the test.
TEST(NativeInkPainterTest, DabsOfRadiusOrOpacityZeroAreSkipped) {
    NativeInkBrushCommand d = command("dab", {dab(20, 20, 0), dab(40, 20, 5)});
    d.dabs[1].opacity = 0;
    const QImage image = drawn({frameOf({d})});
    EXPECT_EQ(image, drawn({}));
}

TEST(NativeInkPainterTest, TilesArePlacedAtTheirScaleWithTheirFirstRowOnTop) {
    const struct {
        double scale;
        int reach;  // view pixels a 16-pixel tile covers
    } cases[] = {{1, 16}, {2, 8}, {0.1, 64}, {0.25, 64}};
    // The reach is 16 divided by the scale, with the scale held at 0.25 or more: 0.1 gives 64 like
    // 0.25, not 160. The image is 80 wide so that the far edge, at most x = 68, can still be
    // checked.
    for (const auto& c : cases) {
        NativeInkTileFrame frame = tileFrame(16, 4, c.scale, kBlue);
        // The origin counts in view pixels and is not divided by the scale, so the left edge is at
        // x = 4 in each case.
        frame.tiles[0].originX = 4;
        const QImage image = drawn({}, {frame}, 80, 40);
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(alphaAt(image, 3, 0), 0);
        EXPECT_EQ(image.pixel(4, 0), kBlue);
        EXPECT_EQ(image.pixel(4 + c.reach - 1, 0), kBlue);
        EXPECT_EQ(alphaAt(image, 4 + c.reach, 0), 0);
    }
    // No smoothing: at scale 0.25 a tile whose second row is clear shows the clear row whole.
    const QImage rows = drawn({}, {tileFrame(2, 2, 0.25, kBlue, {1})}, 16, 16);
    // Each tile pixel covers 4 × 4 view pixels: row 0 fills y = 0 to 3 and the clear row y = 4 to
    // 7. Smoothing would blend the two around that border.
    EXPECT_EQ(rows.pixel(0, 0), kBlue);
    EXPECT_EQ(rows.pixel(7, 3), kBlue);
    EXPECT_EQ(alphaAt(rows, 0, 4), 0);
    EXPECT_EQ(alphaAt(rows, 7, 7), 0);
}

TEST(NativeInkPainterTest, TilesLieUnderStrokesWhateverTheOrder) {
    // The stroke frame comes first in its list, yet the tile must not cover it.
    const QImage image =
        drawn({frameOf({command("dab", {dab(8, 8, 6)})})}, {tileFrame(16, 16, 1, kBlue)});
    EXPECT_EQ(image.pixel(8, 8), kRed);
    // The tile's corner, about 10.6 from the dab's centre and so outside its radius of 6.
    EXPECT_EQ(image.pixel(15, 0), kBlue);
}

TEST(NativeInkPainterTest, EraseMaskClearsWhatCameBeforeItOnly) {
    // Commands take effect in list order. The mask also clears the ribbon around (40, 20), and the
    // blue dab then lands on the cleared spot.
    const QImage image = drawn({frameOf({command("ribbon", {dab(5, 20, 5), dab(55, 20, 5)}),
                                         command("eraseMask", {dab(20, 20, 6), dab(40, 20, 6)}),
                                         command("dab", {dab(40, 20, 3)}, kBlue)})},
                               {tileFrame(64, 4, 1, kBlue)});
    EXPECT_EQ(image.pixel(10, 20), kRed);   // the ribbon outside the mask
    EXPECT_EQ(alphaAt(image, 20, 20), 0);   // erased
    EXPECT_EQ(image.pixel(40, 20), kBlue);  // drawn after the mask
    EXPECT_EQ(alphaAt(image, 20, 2), 255);  // the tile, out of the mask's reach
    // Tiles are not exempt from the mask: one that reaches them clears them like strokes.
    const QImage tileErased =
        drawn({frameOf({command("eraseMask", {dab(20, 2, 6)})})}, {tileFrame(64, 4, 1, kBlue)});
    EXPECT_EQ(alphaAt(tileErased, 20, 2), 0);
}

}  // namespace
}  // namespace corvane::host
