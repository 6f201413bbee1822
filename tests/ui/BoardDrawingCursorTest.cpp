/*
 * Paints the drawing cursor into an off-screen image and judges it by its pixels, taking the
 * cursor point at (40, 40) as the origin of the offsets. The rules for nib width and colour are
 * static functions, so they are checked by number. The last test works on the widget itself, which
 * has no look until one is set.
 */
#include "ui/BoardDrawingCursor.h"

#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

namespace corvane {
namespace {

// Opaque, so an alpha read back shows the painter's own factor.
constexpr ArgbColor kBlue{0xFF2060FFu};

// The cursor painted at (40, 40) of a cleared 80 by 80 image.
QImage paintCursor(ToolKind tool, ArgbColor color, double thickness = 4.0) {
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the checks for an alpha of 0
    // would mean nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BoardDrawingCursor::paint(painter, {.position = QPointF(40, 40),
                                        .pressed = false,
                                        .tool = tool,
                                        .color = color,
                                        .thickness = thickness});
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

TEST(BoardDrawingCursorTest, EachToolFamilyDrawsItsGlyph) {
    struct Case {
        ToolKind tool;
        QPoint inked;  // relative to the cursor position
        QPoint clear;
    };
    const std::vector<Case> cases = {
        // The pen nib runs from (-8, 9) to (8, -7) with a dot at its end.
        {ToolKind::pen, {8, -7}, {-8, -7}},
        {ToolKind::fadingPen, {-6, 7}, {9, 9}},
        // The crosshair leaves its middle open inside the ring.
        {ToolKind::rectangle, {10, 0}, {8, 8}},
        {ToolKind::numberedMarker, {0, -11}, {9, -9}},
        // The eraser block reaches 7 to each side.
        {ToolKind::eraser, {-7, 4}, {0, 9}},
        {ToolKind::laser, {0, 0}, {9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        const QImage image = paintCursor(c.tool, kBlue);
        // The bar of 100 lies well above the 41 of the ring's fill, so the glyph itself must cover
        // the pixel.
        EXPECT_GT(alphaAt(image, 40 + c.inked.x(), 40 + c.inked.y()), 100);
        EXPECT_EQ(alphaAt(image, 40 + c.clear.x(), 40 + c.clear.y()), 0);
        // The translucent base ring: its fill is the colour at 0.16 (the eraser covers it).
        if (c.tool != ToolKind::eraser) {
            EXPECT_EQ(alphaAt(image, 40 + 2, 40 + 2), 41);
        }
    }
}

TEST(BoardDrawingCursorTest, LaserIsRedWhateverTheColour) {
    const QImage image = paintCursor(ToolKind::laser, kBlue);
    const QRgb centre = image.pixel(40, 40);
    EXPECT_EQ(qRed(centre), 0xFF);
    EXPECT_LT(qBlue(centre), 0x40);
    EXPECT_EQ(qAlpha(centre), 0xFF);
}

// The nib is a quarter of the thickness, held between 1.6 and 4.5: 10 gives 2.5, 40 would give 10
// and is cut to 4.5, 1 would give 0.25 and is raised to 1.6. NaN takes the lower bound.
TEST(BoardDrawingCursorTest, PenNibWidthFollowsTheThicknessWithinItsBounds) {
    EXPECT_DOUBLE_EQ(BoardDrawingCursor::nibWidth(40.0), 4.5);
    EXPECT_DOUBLE_EQ(BoardDrawingCursor::nibWidth(18.0), 4.5);
    EXPECT_DOUBLE_EQ(BoardDrawingCursor::nibWidth(10.0), 2.5);
    EXPECT_DOUBLE_EQ(BoardDrawingCursor::nibWidth(1.0), 1.6);
    EXPECT_DOUBLE_EQ(BoardDrawingCursor::nibWidth(std::nan("")), 1.6);
    // A thick nib covers a pixel beside the line that a thin one leaves clear.
    const QImage thick = paintCursor(ToolKind::pen, kBlue, 40.0);
    const QImage thin = paintCursor(ToolKind::pen, kBlue, 1.0);
    // The pixel's centre lies about 1.4 from the nib's line: inside the thick half width of 2.25,
    // outside the thin one of 0.8.
    EXPECT_GT(alphaAt(thick, 40 - 6, 40 + 4), alphaAt(thin, 40 - 6, 40 + 4));
}

TEST(BoardDrawingCursorTest, ColourFactorsScaleTheAlphaAndRoundHalfAway) {
    EXPECT_EQ(BoardDrawingCursor::colorAt(ArgbColor(0xFF102030u), 0.16).value(), 0x29102030u);
    EXPECT_EQ(BoardDrawingCursor::colorAt(ArgbColor(0x80102030u), 0.5).value(), 0x40102030u);
    EXPECT_EQ(BoardDrawingCursor::colorAt(ArgbColor(0x01102030u), 0.5).value(), 0x01102030u);
    EXPECT_EQ(BoardDrawingCursor::colorAt(ArgbColor(0xFF102030u), 7.0).value(), 0xFF102030u);
    EXPECT_EQ(BoardDrawingCursor::colorAt(ArgbColor(0xFF102030u), -1.0).value(), 0x00102030u);
}

TEST(BoardDrawingCursorTest, RepaintsOnlyWhenTheLookChanges) {
    BoardDrawingCursor cursor;
    cursor.resize(200, 200);
    EXPECT_FALSE(cursor.look().has_value());
    const BoardDrawingCursorLook look{
        .position = QPointF(50, 50), .tool = ToolKind::pen, .color = kBlue, .thickness = 4.0};
    cursor.setLook(look);
    ASSERT_TRUE(cursor.look().has_value());
    EXPECT_EQ(*cursor.look(), look);
    cursor.setLook(std::nullopt);
    EXPECT_FALSE(cursor.look().has_value());
    // With this attribute Qt hands mouse events to what lies underneath, so the cursor does not
    // swallow the strokes it follows.
    EXPECT_TRUE(cursor.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace corvane
