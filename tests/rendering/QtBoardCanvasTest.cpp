/*
 * Paints small scenes through a QtBoardCanvas onto transparent in-memory images and checks the
 * pixels, blur widths and text sizes that come out. Most tests go through paintOn, which hands a
 * drawing callback a canvas over a fresh image and returns that image for alphaAt and the other
 * helpers to read. Tests that question the canvas itself build an image, a painter on it and a
 * canvas on the painter, in that order, since each works on the one before. Text takes two steps:
 * layoutText measures it, and drawText paints the resulting layout.
 */
#include "rendering/QtBoardCanvas.h"

#include <cmath>

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace corvane {
namespace {

// A new QImage holds undefined pixels, so without the fill neither the checks for zero alpha nor
// the comparisons of whole images would mean anything.
QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// The size is in device pixels while draw works in canvas units, because the scale is set before
// draw runs: a 160 pixel wide image at scale 2 shows 80 units.
template <class Draw>
QImage paintOn(int width, int height, Draw&& draw, double scale = 1.0) {
    QImage image = blankImage(width, height);
    QPainter painter(&image);
    QtBoardCanvas canvas(painter);
    canvas.scale(scale, scale);
    draw(canvas);
    return image;
}

TEST(QtBoardCanvasTest, ZeroLengthStrokesShowTheirCapOnce) {
    // Width 10 makes a disc of radius 5 around (20, 20). The centre of pixel (23, 20) is about 3.5
    // away and inside, that of (27, 20) is 7.5 away and outside, and that of (24, 24) is about 6.4
    // away, outside the disc though inside a 10 by 10 square.
    const CanvasPaint round = CanvasPaint::stroked(ArgbColor(0x80FF0000u), 10.0, StrokeCap::round);
    const QImage line = paintOn(40, 40, [&](BoardCanvas& c) {
        c.drawLine({20, 20}, {20, 20}, round);
    });
    EXPECT_NEAR(alphaAt(line, 20, 20), 128, 1);  // drawn once, not blended twice
    EXPECT_NEAR(alphaAt(line, 23, 20), 128, 1);
    EXPECT_EQ(alphaAt(line, 27, 20), 0);
    EXPECT_EQ(alphaAt(line, 24, 24), 0);  // round: the corner of the square is outside

    // Two zero-length segments on one spot must still give one dot: a cap blended for each would
    // raise the alpha from 128 to about 192.
    CanvasPath path;
    path.moveTo(20, 20);
    path.lineTo(20, 20);
    path.lineTo(20, 20);
    const QImage dotPath = paintOn(40, 40, [&](BoardCanvas& c) { c.drawPath(path, round); });
    EXPECT_NEAR(alphaAt(dotPath, 20, 20), 128, 1);
    EXPECT_NEAR(alphaAt(dotPath, 23, 20), 128, 1);
    EXPECT_EQ(alphaAt(dotPath, 24, 24), 0);

    // A square cap spans 15 to 25 on both axes and covers pixel (23, 23) whole, while the edge of
    // the round cap runs through that pixel.
    CanvasPaint square = round;
    square.cap = StrokeCap::square;
    const QImage squareDot = paintOn(40, 40, [&](BoardCanvas& c) {
        c.drawLine({20, 20}, {20, 20}, square);
    });
    EXPECT_NEAR(alphaAt(squareDot, 23, 23), 128, 1);

    // A butt cap adds nothing beyond the ends of a line, so a line without length has no area.
    // Comparing the whole image catches a stray pixel anywhere.
    CanvasPaint butt = round;
    butt.cap = StrokeCap::butt;
    const QImage nothing = paintOn(40, 40, [&](BoardCanvas& c) {
        c.drawLine({20, 20}, {20, 20}, butt);
    });
    EXPECT_EQ(nothing, blankImage(40, 40));
}

TEST(QtBoardCanvasTest, SelfCrossingOutlinesFillWithTheWindingRule) {
    // A pentagram: with the even-odd rule its middle would stay empty.
    CanvasPath star;
    const double cx = 50;
    const double cy = 50;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 144 degrees, so every line skips one corner and the five lines go
        // twice around the centre. The winding number there is 2: filled under the winding rule,
        // empty under the even-odd one.
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        const double x = cx + 45 * std::cos(angle);
        const double y = cy + 45 * std::sin(angle);
        if (i == 0) {
            star.moveTo(x, y);
        } else {
            star.lineTo(x, y);
        }
    }
    star.close();
    const QImage image = paintOn(100, 100, [&](BoardCanvas& c) {
        c.drawPath(star, CanvasPaint::filled(ArgbColor(0xFF0000FFu)));
    });
    EXPECT_EQ(alphaAt(image, 50, 50), 255);
}

// The spread (standard deviation along x) of the alpha of an image, in pixels.
double horizontalSpread(const QImage& image) {
    // The first pass finds the total alpha and the mean x weighted by it, the second the variance
    // around that mean. The image must hold some ink: with a total of zero the result is NaN,
    // which no EXPECT_NEAR accepts.
    double total = 0.0;
    double mean = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            total += alphaAt(image, x, y);
            mean += alphaAt(image, x, y) * (x + 0.5);
        }
    }
    mean /= total;
    double variance = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            variance += alphaAt(image, x, y) * (x + 0.5 - mean) * (x + 0.5 - mean);
        }
    }
    return std::sqrt(variance / total);
}

TEST(QtBoardCanvasTest, BlurDeviationScalesWithTheCanvas) {
    CanvasPaint glow = CanvasPaint::filled(ArgbColor(0xFFFF0000u));
    glow.blurSigma = 5.0;
    // A vertical bar 6 wide, running past the image: blurred, its horizontal spread is
    // sqrt(sigma^2 + width^2 / 12) in device pixels.
    const auto draw = [&](BoardCanvas& c) { c.drawRect({37, -100, 43, 300}, glow); };
    const QImage single = paintOn(80, 80, draw);
    const QImage doubled = paintOn(160, 160, draw, 2.0);
    // Variances add up, and a bar of width 6 has 36 / 12 = 3 of its own, which gives about 5.29.
    // At scale 2 the sigma is 10 and the bar 12 wide, which gives about 10.58. The bar lies in the
    // middle, more than seven sigmas from either side, so the cut tails do not matter.
    EXPECT_NEAR(horizontalSpread(single), std::sqrt(25.0 + 36.0 / 12.0), 0.1);
    EXPECT_NEAR(horizontalSpread(doubled), std::sqrt(100.0 + 144.0 / 12.0), 0.2);
    // The bar ends at x = 43, so only blur can reach pixel 50. Its middle cannot stay opaque, as
    // half the bar's width is less than one sigma.
    EXPECT_GT(alphaAt(single, 50, 40), 0);  // spread well beyond the bar
    EXPECT_LT(alphaAt(single, 40, 40), 255);

    QImage image = blankImage(10, 10);
    QPainter painter(&image);
    QtBoardCanvas canvas(painter);
    EXPECT_DOUBLE_EQ(canvas.deviceBlurSigma(6.0), 6.0);
    // deviceBlurSigma goes by the scale in force when it is called, so the same argument gives
    // another result from here on.
    canvas.scale(2.0, 2.0);
    EXPECT_DOUBLE_EQ(canvas.deviceBlurSigma(6.0), 12.0);
}

TEST(QtBoardCanvasTest, BlurredShapesCutByTheImageEdgeStillPaintTheirVisiblePart) {
    // Half the width is 10.4, so the stroke reaches from y = -0.4 to 20.4 and is cut at the top as
    // well as at both sides. At 1.7 sigmas from its edges the middle keeps about 0.92 of its
    // alpha, some 233. Column 0 would fall to about half of that if the ink left of the image were
    // dropped before blurring.
    CanvasPaint glow = CanvasPaint::stroked(ArgbColor(0xFFFF2D2Du), 20.8);
    glow.blurSigma = 6.0;
    CanvasPath path;
    path.moveTo(-500, 10);
    path.lineTo(5000, 10);
    const QImage image = paintOn(50, 30, [&](BoardCanvas& c) { c.drawPath(path, glow); });
    EXPECT_GT(alphaAt(image, 25, 10), 200);
    EXPECT_GT(alphaAt(image, 0, 10), 200);
}

TEST(QtBoardCanvasTest, TextLayoutStacksLinesOfTheGivenHeight) {
    QImage image = blankImage(300, 200);
    QPainter painter(&image);
    QtBoardCanvas canvas(painter);
    CanvasTextStyle style;
    style.fontSize = 20.0;
    style.lineHeight = 1.1;
    style.fontWeight = 600;

    // A line is 20 × 1.1 = 22 high whatever its glyphs, so three lines make 66. The width depends
    // on the font and is only bracketed.
    const CanvasTextLayout one = canvas.layoutText("Hello", style);
    EXPECT_DOUBLE_EQ(one.height(), 22.0);
    EXPECT_GT(one.width(), 40.0);
    EXPECT_LT(one.width(), 80.0);
    const CanvasTextLayout three = canvas.layoutText("Hello\nHello\nHi", style);
    EXPECT_DOUBLE_EQ(three.height(), 66.0);
    EXPECT_DOUBLE_EQ(three.width(), one.width());  // the widest line
    // Empty text still counts as one line, so it has a height but no width.
    const CanvasTextLayout empty = canvas.layoutText("", style);
    EXPECT_EQ(empty.width(), 0.0);
    EXPECT_DOUBLE_EQ(empty.height(), 22.0);

    style.fontWeight = 400;
    EXPECT_LT(canvas.layoutText("Hello", style).width(), one.width());
    // Twice the font size must give twice the width. The other style names only its size, so its
    // default weight has to measure like the 400 set above.
    style.fontSize = 40.0;
    // Widths come in 1/64 pixel steps.
    EXPECT_NEAR(canvas.layoutText("Hello", style).width(),
                2.0 * canvas.layoutText("Hello", CanvasTextStyle{.fontSize = 20.0}).width(), 0.2);
}

TEST(QtBoardCanvasTest, TextPaintsInsideItsBoxAndCentredLinesShareACentre) {
    CanvasTextStyle style;
    style.color = ArgbColor(0xFF000000u);
    style.fontSize = 24.0;
    style.lineHeight = 1.0;
    style.align = CanvasTextAlign::center;
    double width = 0.0;
    double height = 0.0;
    // The layout lives only inside the callback, so its size is carried out through the captured
    // variables.
    const QImage image = paintOn(300, 120, [&](BoardCanvas& c) {
        const CanvasTextLayout layout = c.layoutText("WWWWWW\nii", style);
        width = layout.width();
        height = layout.height();
        c.drawText(layout, {20, 10});
    });
    EXPECT_DOUBLE_EQ(height, 48.0);
    // The starting values lie outside the image. If the second line left no ink, its centre would
    // come out as (1000 - 1) / 2 = 499.5 and the last check would fail.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    int secondLineMin = 1000, secondLineMax = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (alphaAt(image, x, y) > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                // The first line takes rows 10 to 33, and its capitals have no descenders to reach
                // into the second.
                if (y >= 10 + 24) {
                    secondLineMin = std::min(secondLineMin, x);
                    secondLineMax = std::max(secondLineMax, x);
                }
            }
        }
    }
    // Glyphs may overhang their box a little and smoothing spreads their edges, hence the slack of
    // one or two pixels.
    EXPECT_GE(minX, 18);
    EXPECT_LE(maxX, 20 + width + 2);
    EXPECT_GE(minY, 10);
    EXPECT_LE(maxY, 10 + 48 + 1);
    // Aligned to the left, the narrow second line would have its centre near x = 20 instead of in
    // the middle of the wide one. The tolerance allows for uneven space beside the glyphs.
    EXPECT_NEAR((secondLineMin + secondLineMax) / 2.0, 20 + width / 2.0, 3.0);
}

TEST(QtBoardCanvasTest, EmptyTextPaintsNothing) {
    const QImage image = paintOn(50, 50, [](BoardCanvas& c) {
        c.drawText(c.layoutText("", CanvasTextStyle{.fontSize = 20.0}), {5, 5});
    });
    EXPECT_EQ(image, blankImage(50, 50));
}

// Black text has equal channels even at its smoothed edges, so a visible pixel with unequal ones
// can come only from a colour picture.
bool hasColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0 &&
                (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))) {
                return true;
            }
        }
    }
    return false;
}

// Large glyphs are drawn from their outlines; a colour emoji has pictures only, and asking its
// font for outlines at another size spoils the pictures of later paints, so it is left to the
// toolkit at every size, also after large text.
TEST(QtBoardCanvasTest, ColourEmojiPaintInColourAtEverySize) {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji"))) {
        GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji)";
    }
    const std::string fox = "A \U0001F98A b";  // a fox, in no font but the emoji one
    // The order counts: 200 is painted after 80 in the same process, so anything the earlier paint
    // spoiled in the font would show here.
    for (const double size : {20.0, 80.0, 200.0}) {
        SCOPED_TRACE(size);
        const QImage image = paintOn(700, 300, [&](BoardCanvas& c) {
            const CanvasTextStyle style{.color = ArgbColor(0xFF000000u), .fontSize = size};
            c.drawText(c.layoutText(fox, style), {5, 5});
        });
        EXPECT_TRUE(hasColour(image));
    }
}

}  // namespace
}  // namespace corvane
