/*
 * Lays an ink view over a board widget and reads back the picture both make together. The fixture
 * has the board's ContentViewInkParent create the view, which lives as a child widget of the
 * board. A test sets content on the view and then calls `shown`, whose grab paints the board and
 * its children. That order matters: new content is visible to the checks only through the next
 * grab.
 */
#include "host/linux/QtNativeInkView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <memory>

namespace corvane::host {
namespace {

// The App's view: a white board with a red square at (10, 10)–(30, 30).
class BoardView final : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(10, 10, 20, 20), Qt::red);
    }
};

NativeInkBrushCommand brush(const char* kind, const char* blendMode, double x, double y,
                            double radius, std::uint32_t argb) {
    NativeInkDab dab;
    dab.x = x;
    dab.y = y;
    dab.radius = radius;
    NativeInkBrushCommand command;
    command.kind = kind;
    command.blendMode = blendMode;
    command.argbColor = argb;
    command.dabs = {dab};
    return command;
}

// grab() renders the widget with its children without needing a window on screen.
QImage shown(QWidget& board) {
    return board.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

class QtNativeInkViewTest : public ::testing::Test {
  protected:
    QtNativeInkViewTest() {
        board.resize(80, 60);
        view = ContentViewInkParent(board).createInkView();
    }

    void drawInk(double scale) {
        view->setContentsScale(scale);
        NativeProcessedInkFrame frame;
        // Blue ink over the red square and beside it, then an eraser over the red square.
        frame.commands = {brush("dab", "sourceOver", 20, 20, 8, 0xFF0000FF),
                          brush("dab", "sourceOver", 50, 20, 6, 0xFF0000FF),
                          brush("eraseMask", "eraseMask", 20, 20, 9, 0xFF000000)};
        view->replaceContent({frame}, {});
    }

    // Declared before `view` so that the view is destroyed first; otherwise the board would delete
    // its child widget while `view` still owned it.
    BoardView board;
    std::unique_ptr<NativeInkView> view;
};

// The eraser's radius of 9 covers the whole blue dab of radius 8 on the square, so red shows
// again. It ends at x = 29 and leaves the dab at x = 50 alone.
TEST_F(QtNativeInkViewTest, EraserClearsTheInkButNeverTheBoardBelow) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        drawInk(scale);
        const QImage image = shown(board);
        EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(70, 50), QColor(Qt::white));
    }
}

TEST_F(QtNativeInkViewTest, ClearedOrHiddenLayerShowsTheBoardOnly) {
    drawInk(1);
    view->clearContents();
    EXPECT_EQ(shown(board).pixelColor(50, 20), QColor(Qt::white));

    // Drawn anew, so that hiding and not the earlier clearing is what removes the ink.
    drawInk(1);
    view->setHidden(true);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(shown(board).pixelColor(50, 20), QColor(Qt::white));
}

TEST_F(QtNativeInkViewTest, HoldsAnImageOnlyWhileItHasInk) {
    // The byte count is read through the concrete type; the cast holds only while
    // ContentViewInkParent creates a QtNativeInkView.
    auto& layer = static_cast<QtNativeInkView&>(*view);
    shown(board);
    EXPECT_EQ(layer.heldImageBytes(), 0U) << "no ink yet";

    drawInk(1);
    shown(board);
    EXPECT_GT(layer.heldImageBytes(), 0U);

    view->replaceContent({}, {});
    EXPECT_EQ(shown(board).pixelColor(50, 20), QColor(Qt::white));
    EXPECT_EQ(layer.heldImageBytes(), 0U) << "replaced by nothing";

    drawInk(1);
    shown(board);
    view->clearContents();
    // No grab comes between clearing and this check: the image must be released by clearContents
    // itself, not by a later paint.
    EXPECT_EQ(layer.heldImageBytes(), 0U) << "cleared";
}

TEST_F(QtNativeInkViewTest, AppendedFramesDrawOverWhatIsThere) {
    drawInk(1);
    NativeProcessedInkFrame more;
    more.commands = {brush("dab", "sourceOver", 60, 45, 5, 0xFF00FF00)};
    // The rectangle bounds the new dab exactly: centre (60, 45) and radius 5 give 55 to 65 across
    // and 40 to 50 down. The earlier dab at (50, 20) lies outside it and must survive.
    view->appendContent({more}, {}, Rect{55, 40, 10, 10});
    const QImage image = shown(board);
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(60, 45), QColor(Qt::green));
}

TEST_F(QtNativeInkViewTest, LayerTakesNoPointerInputAndFollowsItsParent) {
    QWidget* layer = board.findChild<QWidget*>(QStringLiteral("corvaneNativeInkView"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    board.show();  // a hidden widget defers its resize events
    board.resize(120, 90);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 120, 90));
    // Destroys the widget, so `layer` dangles from here on and the lookup goes by name again.
    view.reset();
    EXPECT_EQ(board.findChild<QWidget*>(QStringLiteral("corvaneNativeInkView")), nullptr);
}

}  // namespace
}  // namespace corvane::host
