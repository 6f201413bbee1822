/*
 * Checks the pure geometry of the floating parts: toolbar, docked panel, recording badge and
 * inline text editor. Each test feeds viewports and rectangles to static FloatingLayout functions
 * and compares the exact numbers, so no widget is created. The expected values share a margin of
 * 12 to the viewport's edges; a changed margin or size therefore shows up in several tables at
 * once.
 */
#include "ui/FloatingLayout.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FloatingLayoutTest, ToolbarWidthAndFirstPositionFollowTheViewport) {
    struct Case {
        QSizeF viewport;
        double maxWidth;
        double estimatedWidth;
        QPointF first;
    };
    // The maximum is the viewport less two margins, held between 320 and 1120: 600 - 24 = 576,
    // while 1280 - 24 is cut to 1120. The estimate is that maximum or 738, whichever is smaller,
    // and the toolbar is centred: (1280 - 738) / 2 = 271.
    const std::vector<Case> cases = {
        {{1280, 720}, 1120, 738, {271, 12}},
        // Narrower than 344: the maximum width is wider than the viewport and the centred
        // position (-10) is clamped to the margin.
        {{300, 720}, 320, 320, {12, 12}},
        // The scrolling area shrinks first, down to 36.
        {{600, 400}, 576, 576, {12, 12}},
        {{2560, 1440}, 1120, 738, {911, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewport.width() << "x" << c.viewport.height());
        EXPECT_DOUBLE_EQ(FloatingLayout::toolbarMaxWidth(c.viewport), c.maxWidth);
        EXPECT_DOUBLE_EQ(FloatingLayout::estimatedToolbarWidth(c.viewport), c.estimatedWidth);
        EXPECT_EQ(FloatingLayout::initialToolbarPosition(c.viewport), c.first);
    }
}

TEST(FloatingLayoutTest, ClampingKeepsTheMeasuredToolbarInsideTheMargins) {
    const QSizeF viewport(1280, 720);
    const QRectF measured(0, 0, 738, 104);
    struct Case {
        QPointF stored;
        std::optional<QRectF> region;
        QPointF clamped;
    };
    // In the capped case x is 1280 - 1120 - 12 = 148. In the last, x and y are treated separately:
    // a NaN becomes the margin and an infinite y the lowest allowed position, 720 - 104 - 12 =
    // 604.
    const std::vector<Case> cases = {
        {{5000, 5000}, measured, {1280 - 738 - 12, 720 - 104 - 12}},
        {{-50, -50}, measured, {12, 12}},
        // Before it is measured the height counts as 0 and the width is the estimate.
        {{5000, 5000}, std::nullopt, {1280 - 738 - 12, 720 - 12}},
        // A region wider than the maximum width counts as the maximum.
        {{5000, 0}, QRectF(0, 0, 1500, 104), {148, 12}},
        {{std::nan(""), std::numeric_limits<double>::infinity()}, measured, {12, 604}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.x() << "," << c.stored.y());
        EXPECT_EQ(FloatingLayout::clampToolbarPosition(c.stored, viewport, c.region), c.clamped);
    }
}

TEST(FloatingLayoutTest, DockedPanelGoesBelowOrAboveTheToolbar) {
    const QSizeF viewport(1280, 720);
    struct Case {
        const char* name;
        QPointF stored;
        std::optional<QRectF> toolbar;
        QPointF offset;
        double width;
        double height;
    };
    // A gap of 8 separates panel and toolbar. Below, y is 116 + 8 = 124 and the height 720 - 124 -
    // 12 = 584; above, the panel ends at 600 - 8 = 592 and starts 480 higher, at 112. Unmeasured,
    // y is 12 + 164 + 8 = 184. The panel's x comes from the stored position, not the measured
    // rectangle: 5000 is clamped to 988, although the toolbar is at 530.
    const std::vector<Case> cases = {
        {"below a toolbar at the top",
         {271, 12},
         QRectF(QPointF(271, 12), QPointF(1009, 116)),
         {271, 124},
         280,
         584},
        {"above a toolbar at the bottom",
         {271, 600},
         QRectF(QPointF(271, 600), QPointF(1009, 704)),
         {271, 112},
         280,
         480},
        {"unmeasured toolbar counts 164 high", {271, 12}, std::nullopt, {271, 184}, 280, 524},
        {"stored x past the right edge is clamped",
         {5000, 12},
         QRectF(QPointF(530, 12), QPointF(1268, 116)),
         {1280 - 280 - 12, 124},
         280,
         584},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FloatingPanelLayout layout =
            FloatingLayout::panelLayout(viewport, c.stored, c.toolbar);
        EXPECT_EQ(layout.offset, c.offset);
        EXPECT_DOUBLE_EQ(layout.width, c.width);
        EXPECT_DOUBLE_EQ(layout.height, c.height);
    }
    // A viewport too small for the margins still gives a panel at least one pixel in size.
    const FloatingPanelLayout tiny =
        FloatingLayout::panelLayout(QSizeF(10, 10), {0, 0}, std::nullopt);
    EXPECT_GE(tiny.width, 1.0);
    EXPECT_GE(tiny.height, 1.0);
}

TEST(FloatingLayoutTest, RecordingBadgeTakesTheFirstFreeCorner) {
    const QSizeF viewport(1280, 720);
    struct Case {
        const char* name;
        std::vector<QRectF> blockers;
        QPointF position;
    };
    // The order tried is bottom right, top right, bottom left; with every corner blocked the badge
    // returns to the bottom right. Grown by 8, the badge at (1008, 636) starts at (1000, 628),
    // exactly where the touching blocker ends.
    const std::vector<Case> cases = {
        {"nothing in the way", {}, {1008, 636}},
        {"toolbar at the top", {QRectF(QPointF(271, 12), QPointF(1009, 116))}, {1008, 636}},
        {"toolbar at the bottom right",
         {QRectF(QPointF(900, 600), QPointF(1270, 710))},
         {1008, 12}},
        {"both right corners taken",
         {QRectF(QPointF(900, 600), QPointF(1270, 710)),
          QRectF(QPointF(900, 0), QPointF(1270, 90))},
         {12, 636}},
        // The badge's rectangle grown by 8 must overlap; touching the grown edge does not block.
        {"blocker touching the clearance",
         {QRectF(QPointF(0, 0), QPointF(1000, 628))},
         {1008, 636}},
        {"every corner blocked", {QRectF(0, 0, 1280, 720)}, {1008, 636}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatingLayout::recordingHudPosition(viewport, c.blockers), c.position);
    }
}

TEST(FloatingLayoutTest, InlineEditorStaysInsideTheViewport) {
    const QSizeF viewport(1280, 720);
    EXPECT_EQ(FloatingLayout::inlineTextEditorPosition(BoardPoint(300, 200), viewport),
              QPointF(300, 200));
    // Near the far corner the editor is held 280 from the right edge and 56 from the bottom: 1280
    // - 280 = 1000 and 720 - 56 = 664.
    EXPECT_EQ(FloatingLayout::inlineTextEditorPosition(BoardPoint(1270, 710), viewport),
              QPointF(1000, 664));
    EXPECT_EQ(FloatingLayout::inlineTextEditorPosition(BoardPoint(-5, 3), viewport),
              QPointF(12, 12));
    // A NaN coordinate falls back to the margin, while the valid y of 50 is kept.
    EXPECT_EQ(FloatingLayout::inlineTextEditorPosition(BoardPoint(std::nan(""), 50), viewport),
              QPointF(12, 50));
}

}  // namespace
}  // namespace corvane
