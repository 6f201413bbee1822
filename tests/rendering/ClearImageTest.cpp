/*
 * Checks that clearImage hands out images whose pixels are all zero, even when memory is reused,
 * that they paint and copy as usual, and that a size without pixels gives a null image.
 */
#include "rendering/ClearImage.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace corvane {
namespace {

// Counts pixels with any bit set, alpha included. Rows are read as QRgb, so the image must have a
// 32-bit format.
int unclearPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            count += row[x] != 0 ? 1 : 0;
        }
    }
    return count;
}

TEST(ClearImageTest, EveryPixelIsClearEvenInMemoryThatHeldAnImageBefore) {
    for (const QSize size : {QSize(1, 1), QSize(37, 5), QSize(64, 64), QSize(1920, 1080)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        for (int round = 0; round < 3; ++round) {
            QImage image = clearImage(size);
            ASSERT_EQ(image.size(), size);
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(unclearPixels(image), 0) << "round " << round;
            // Left behind for the next round, whose image may get the same memory.
            image.fill(Qt::white);
        }
    }
}

TEST(ClearImageTest, DrawsAndCopiesLikeAnyImage) {
    QImage image = clearImage(QSize(20, 10));
    {
        QPainter painter(&image);
        painter.fillRect(QRect(2, 2, 4, 4), Qt::red);
    }
    // The copy shares its pixels with the image until fill() detaches them, so the red square,
    // which covers 2 to 5 on both axes, must survive at (3, 3).
    const QImage copy = image;
    image.fill(Qt::transparent);
    EXPECT_EQ(copy.pixel(3, 3), QColor(Qt::red).rgba());
    EXPECT_EQ(unclearPixels(image), 0);
}

TEST(ClearImageTest, NoPixelsMakeANullImage) {
    // One side of zero is enough, whatever the other one is.
    EXPECT_TRUE(clearImage(QSize(0, 10)).isNull());
    EXPECT_TRUE(clearImage(QSize(10, 0)).isNull());
    EXPECT_TRUE(clearImage(QSize(-1, -1)).isNull());
}

}  // namespace
}  // namespace corvane
