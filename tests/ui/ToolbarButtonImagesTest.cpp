/*
 * Compares the toolbar's button images in three places: the PNG files in the source tree, the
 * drawing code that produces them, and the resources built into the program. The first two tests
 * go through each pair of image and state from the shared tables. The committed files are compared
 * with a fresh drawing, and the built-in ones with what the toolbar's own loader returns. The last
 * test looks at single pixels of one button to see that its states differ.
 */
#include <cstdlib>

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include "ui/faces/ToolbarButtonFace.h"

namespace corvane {
namespace {

// Compares premultiplied pixels with a little room for rounding in another build of the painter.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    // The loops follow the size of the first image only, so the second must be as large; the
    // caller asserts equal sizes first.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Keeps the worst single channel, not a sum or an average. If alpha differs by 1 and
            // red by 3 in one pixel, the result is at least 3, which is over the limit of 2 used
            // below.
            largest =
                std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(ToolbarButtonImagesTest, CommittedImagesAreWhatTheGeneratorDraws) {
    const QDir committed(QStringLiteral(CORVANE_TOOLBAR_BUTTONS_DIR));
    // The loop visits only the names made from the tables, so this count is what notices an extra
    // PNG in the directory.
    EXPECT_EQ(committed.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 21);
    for (const ToolbarButtonImage& image : kToolbarButtonImages) {
        for (const ToolbarButtonState state : kToolbarButtonStates) {
            const QString file = toolbarButtonImageFileName(image.name, state);
            SCOPED_TRACE(file.toStdString());
            // A file that is missing or unreadable gives a null image, which stays null through
            // the conversion and stops the test at the next check.
            const QImage stored = QImage(committed.filePath(file))
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(stored.isNull()) << "run toolbar-button-images assets/toolbar/buttons";
            const QImage drawn = renderToolbarButtonImage(image, state);
            ASSERT_EQ(stored.size(), drawn.size());
            EXPECT_LE(largestChannelDifference(stored, drawn), 2);
        }
    }
}

TEST(ToolbarButtonImagesTest, EveryImageIsCompiledIntoTheApplication) {
    for (const ToolbarButtonImage& image : kToolbarButtonImages) {
        for (const ToolbarButtonState state : kToolbarButtonStates) {
            const QString path = toolbarButtonImageResourcePath(image.name, state);
            const QImage loaded(path);
            // An image that fails to load has size 0 by 0, so this also catches a file left out of
            // the resources.
            EXPECT_EQ(loaded.size(), QSize(36, 36)) << path.toStdString();
            // The toolbar's own reader names the format instead of guessing it.
            EXPECT_EQ(toolbarButtonPixmap(image.name, state)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied))
                << path.toStdString();
        }
    }
    // Spells out one full path, since the loop builds its paths with the same function and would
    // not notice a changed naming scheme.
    EXPECT_EQ(toolbarButtonImageResourcePath("pen", ToolbarButtonState::hover),
              QStringLiteral(":/assets/toolbar/buttons/btn_pen_hover.png"));
}

TEST(ToolbarButtonImagesTest, StatesDifferTheWayTheFacesSay) {
    const ToolbarButtonImage pen = kToolbarButtonImages.front();
    const QImage normal = renderToolbarButtonImage(pen, ToolbarButtonState::normal);
    const QImage hover = renderToolbarButtonImage(pen, ToolbarButtonState::hover);
    const QImage active = renderToolbarButtonImage(pen, ToolbarButtonState::active);
    // A corner inside the tile but away from the glyph: clear, faint, then the active colour.
    EXPECT_EQ(qAlpha(normal.pixel(4, 18)), 0);
    // The point lies 4 pixels from the left edge and half way down the 36-pixel tile. The hover
    // tint must be there but faint, with an alpha from 1 to 79 out of 255.
    EXPECT_GT(qAlpha(hover.pixel(4, 18)), 0);
    EXPECT_LT(qAlpha(hover.pixel(4, 18)), 80);
    EXPECT_EQ(active.pixel(4, 18), QColor::fromRgba(ToolbarPalette::kActiveFill).rgba());
}

}  // namespace
}  // namespace corvane
