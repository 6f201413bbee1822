#include "rendering/BoardImagePainter.h"

#include <array>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "RenderingTestItems.h"
#include "rendering/BoardPaintBounds.h"
#include "rendering/QtBoardCanvas.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::atMillis;
using testing::brushStyle;

QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A board with something of every kind, much of it across band boundaries.
BoardSessionPtr busyBoard() {
    ItemList items;
    int i = 0;
    for (const BrushKind kind : kAllBrushKinds) {
        std::vector<InkInputSample> samples;
        for (int k = 0; k < 60; ++k) {
            samples.push_back(testing::penSample(
                30.0 + k * 5.0 + i * 8.0, 60.0 + 90.0 * std::sin(k * 0.12 + i) + i * 40.0,
                0.3 + 0.6 * std::abs(std::sin(k * 0.3)), atMillis(std::int64_t{k} * 9)));
        }
        items.push_back(
            testing::strokeOf(samples, brushStyle(kind, 6.0 + 3.0 * i,
                                                  {.argbColor = 0xFF203080 + i * 0x101010,
                                                   .footprintAspectRatio = 2.5,
                                                   .grain = 0.6})));
        ++i;
    }
    const auto ink = brushStyle(BrushKind::pressurePen, 5.0, {.argbColor = 0xFFB02020});
    items.push_back(
        testing::shapeOf(ShapeKind::arrow, {20, 300}, {380, 120}, ink, ToolKind::arrow));
    items.push_back(
        testing::shapeOf(ShapeKind::ellipse, {100, 100}, {300, 260}, ink, ToolKind::ellipse));
    items.push_back(testing::textOf({40, 118}, "Across\nbands", 30, ink));
    items.push_back(testing::markerOf({200, 128}, 42, 22, ink));
    return testing::sessionWith(items, BoardBackgroundMode::whiteboard);
}

BoardRenderFrame frameOf(const BoardSession& session, double width, double height) {
    const auto trail = LaserTrail::empty()
                           ->addPoint({10, 250}, atMillis(0), "l")
                           ->addPoint({200, 126}, atMillis(0), "l")
                           ->addPoint({390, 260}, atMillis(0), "l");
    return CustomPainterBoardRenderer().buildFrame(session, {width, height}, nullptr,
                                                   FadingInkLifetime(3s), trail,
                                                   LaserTrailLifetime(3s), atMillis(0));
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// The frame painted through one canvas over the whole image, and in bands.
QImage paintedWhole(const BoardRenderFrame& frame, double scale) {
    QImage image = blank(static_cast<int>(400 * scale), static_cast<int>(300 * scale));
    QPainter painter(&image);
    QtBoardCanvas canvas(painter);
    canvas.scale(scale, scale);
    CustomPainterBoardRenderer().paintFrame(canvas, frame);
    return image;
}

// Painted over a blank image, or over leftovers that the painter is to clear.
QImage paintedInBands(const BoardRenderFrame& frame, double scale,
                      BoardImagePainter::Underlay underlay = BoardImagePainter::Underlay::kept) {
    QImage image = blank(static_cast<int>(400 * scale), static_cast<int>(300 * scale));
    if (underlay == BoardImagePainter::Underlay::transparent) {
        image.fill(QColor(0, 255, 0));
    }
    BoardImagePainter::paint(image, scale, frame, underlay);
    return image;
}

// Strokes and shapes are worked out once and covered band by band, text and glows are painted
// through a canvas over each band: every band must get exactly the pixels one canvas over the
// whole image gives, however things cross the band edges, and the same every time.
TEST(BoardImagePainterTest, BandsPaintExactlyWhatOneCanvasPaints) {
    const BoardRenderFrame frame = frameOf(*busyBoard(), 400, 300);
    for (const double scale : {1.0, 1.5, 2.0}) {
        const QImage banded = paintedInBands(frame, scale);
        EXPECT_EQ(largestDifference(paintedWhole(frame, scale), banded), 0) << scale;
        EXPECT_EQ(paintedInBands(frame, scale), banded);
        EXPECT_EQ(paintedInBands(frame, scale, BoardImagePainter::Underlay::transparent), banded);
    }
}

// Text is painted through a canvas over each band: small glyphs as cached images, large ones
// (from 64 device pixels on) as outlines, whose rounding differs above a device's first row.
// Wherever a text or a label crosses a band edge, the band gets the pixels of one canvas over the
// whole image. (At scale 1 the toolkit draws outlines of one size a little differently once
// other sizes were drawn, so the same frame painted twice can differ there: not a band's doing.)
TEST(BoardImagePainterTest, TextOfEverySizeAcrossBandEdgesIsPaintedAsOneCanvasPaintsIt) {
    const auto ink = brushStyle(BrushKind::pressurePen, 5.0, {.argbColor = 0xFF2040B0});
    ItemList items;
    int i = 0;
    for (double y = -20.0; y < 300.0; y += 23.3, ++i) {
        const double size = std::array{18.0, 40.0, 72.0}[static_cast<std::size_t>(i) % 3];
        items.push_back(testing::textOf({5.0 + (i % 4) * 0.3, y}, "Sg8\nÅj", size, ink));
        items.push_back(
            testing::markerOf({330.0 + (i % 3) * 0.25, y + 0.6}, 10 + i * 37, size / 1.5, ink));
    }
    const BoardRenderFrame frame =
        frameOf(*testing::sessionWith(items, BoardBackgroundMode::whiteboard), 400, 300);
    for (const double scale : {1.5, 2.0}) {
        EXPECT_EQ(largestDifference(paintedWhole(frame, scale), paintedInBands(frame, scale)), 0)
            << scale;
    }
}

// A few bands of an image get exactly the rows a whole paint gives them, from the commands that
// reach them, and every other row keeps what it held.
TEST(BoardImagePainterTest, SomeBandsGetTheRowsOfAWholePaintAndTheRestIsKept) {
    const BoardRenderFrame frame = frameOf(*busyBoard(), 400, 300);
    const double scale = 1.5;
    const QImage whole = paintedInBands(frame, scale);
    QImage image = blank(whole.width(), whole.height());
    image.fill(QColor(0, 255, 0));
    const QImage before = image.copy();
    const std::vector<int> bands = {1, 3, 99, -1};  // out-of-range bands are ignored
    BoardImagePainter::paintBands(image, scale, frame, bands,
                                  BoardImagePainter::Underlay::transparent);
    ASSERT_EQ(BoardImagePainter::bandCount(image.height()), 8);
    for (int y = 0; y < image.height(); ++y) {
        const int band = y / BoardImagePainter::kBandRows;
        const QImage& expected = band == 1 || band == 3 ? whole : before;
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
        }
    }
}

// Bands painted into a buffer that holds only some rows of the image get the very rows a whole
// paint gives them; bands the buffer does not wholly hold are ignored and it is not written
// outside its rows.
TEST(BoardImagePainterTest, BandsPaintedIntoABufferOfTheirRowsGetTheRowsOfAWholePaint) {
    const BoardRenderFrame frame = frameOf(*busyBoard(), 400, 300);
    const double scale = 1.5;
    const QImage whole = paintedInBands(frame, scale);
    ASSERT_EQ(BoardImagePainter::bandCount(whole.height()), 8);
    // Rows 128 up to the end (450): bands 2 to 7, of which the last is short.
    const int firstRow = 2 * BoardImagePainter::kBandRows;
    QImage rows = blank(whole.width(), whole.height() - firstRow);
    const std::vector<int> bands = {1, 3, 7};
    BoardImagePainter::paintBandsInto(rows, firstRow, whole.height(), scale, frame, bands);
    const QImage untouched = blank(whole.width(), 1);
    for (int y = firstRow; y < whole.height(); ++y) {
        const int band = y / BoardImagePainter::kBandRows;
        for (int x = 0; x < whole.width(); ++x) {
            ASSERT_EQ(rows.pixel(x, y - firstRow),
                      band == 3 || band == 7 ? whole.pixel(x, y) : untouched.pixel(x, 0))
                << x << "," << y;
        }
    }
}

// Within the columns a band needs, its pixels are those of a whole paint, however shapes reach
// past them on either side: a shape's coverage sums what lies left of a pixel, and a row inside
// a shape whose far edges were left out is covered up to the needed columns' end.
TEST(BoardImagePainterTest, NeededColumnsOfABandGetThePixelsOfAWholePaint) {
    const BoardRenderFrame frame = frameOf(*busyBoard(), 400, 300);
    for (const double scale : {1.0, 1.5}) {
        const QImage whole = paintedInBands(frame, scale);
        const int width = whole.width();
        QImage image = blank(width, whole.height());
        const std::vector<int> bands = {0, 1, 2, 3, 4};
        const std::pair<int, int> columns[] = {
            {0, 90}, {37, 150}, {200, width}, {101, 102}, {width / 3, 2 * width / 3}};
        std::vector<QRect> needed;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            needed.push_back(QRect(
                QPoint(columns[i].first, bands[i] * BoardImagePainter::kBandRows),
                QPoint(columns[i].second - 1, (bands[i] + 1) * BoardImagePainter::kBandRows - 1)));
        }
        BoardImagePainter::paintBandsInto(image, 0, whole.height(), scale, frame, bands, needed);
        for (const QRect& rect : needed) {
            for (int y = rect.top(); y <= std::min(rect.bottom(), image.height() - 1); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    ASSERT_EQ(image.pixel(x, y), whole.pixel(x, y))
                        << scale << ": " << x << "," << y;
                }
            }
        }
    }
}

// More commands than one pass takes: later passes paint over earlier ones in the same order.
TEST(BoardImagePainterTest, BoardsOfManyCommandsArePaintedInPassesWithTheSamePixels) {
    ItemList items;
    const int count = static_cast<int>(BoardImagePainter::kStepsPerPass) * 2 + 7;
    for (int i = 0; i < count; ++i) {
        const double x = 10.0 + (i * 37) % 380;
        const double y = 10.0 + (i * 53) % 280;
        items.push_back(testing::strokeOf(
            {testing::penSample(x, y, 0.5), testing::penSample(x + 25.0, y + 12.0, 0.9)},
            brushStyle(kAllBrushKinds[static_cast<std::size_t>(i) % std::size(kAllBrushKinds)],
                       4.0 + i % 9, {.argbColor = 0xC0000000u + static_cast<std::uint32_t>(i)})));
        if (i % 100 == 50) {
            items.push_back(testing::textOf({x, y}, "over", 18, brushStyle(BrushKind::marker)));
        }
    }
    const BoardRenderFrame frame = frameOf(*testing::sessionWith(items), 400, 300);
    EXPECT_EQ(largestDifference(paintedWhole(frame, 1.0), paintedInBands(frame, 1.0)), 0);
}

TEST(BoardImagePainterTest, PaintedBoundsHoldEverythingACommandPaints) {
    const BoardRenderFrame frame = frameOf(*busyBoard(), 400, 300);
    const auto check = [&](const auto& command, auto paint) {
        const std::optional<CanvasRect> bounds = BoardPaintBounds::of(command);
        ASSERT_TRUE(bounds.has_value());
        // Paint the command alone, shifted into a large image, and find its ink.
        QImage image = blank(800, 700);
        {
            QPainter painter(&image);
            painter.translate(200, 200);
            QtBoardCanvas canvas(painter);
            paint(canvas);
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) {
                    continue;
                }
                const double lx = x - 200.0;
                const double ly = y - 200.0;
                ASSERT_TRUE(lx + 1 >= bounds->left && lx <= bounds->right &&
                            ly + 1 >= bounds->top && ly <= bounds->bottom)
                    << "ink at " << lx << ", " << ly;
            }
        }
    };
    const CustomPainterBoardRenderer renderer;
    for (const BoardItemRenderCommand& command : frame.itemCommands()) {
        check(command, [&](BoardCanvas& canvas) { renderer.paintCommand(canvas, command); });
    }
    for (const BoardEffectRenderCommand& effect : frame.effectCommands()) {
        check(effect, [&](BoardCanvas& canvas) {
            BoardRenderFrame alone({ArgbColor(0u), {0, 0}}, {}, {}, {effect});
            renderer.paintFrame(canvas, alone);
        });
    }
}

TEST(BoardImagePainterTest, CommandsReachingInfinityHaveNoBoundsAndAreAlwaysPainted) {
    const auto far =
        testing::strokeOf({testing::penSample(0, 0, 1), testing::penSample(INFINITY, 4, 1)},
                          brushStyle(BrushKind::pressurePen));
    const BoardRenderFrame frame = frameOf(*testing::sessionWith({far}), 100, 100);
    EXPECT_FALSE(BoardPaintBounds::of(frame.itemCommands()[0]).has_value());
}

}  // namespace
}  // namespace corvane
