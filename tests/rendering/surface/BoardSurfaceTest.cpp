/*
 * Drives a real board surface in a window and checks that it repaints little, yet ends up showing
 * what a whole repaint would show. The fixture shows a page, waits until it is exposed and then
 * hooks a paint log onto the surface. Each `give` sets a painter and runs the event loop, so the
 * resulting paint is logged before the next line of the test. A test that counts repaints clears
 * the log just before the step it measures.
 */
#include "rendering/surface/BoardSurface.h"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "rendering/surface/PaintLog.h"

#include "board/BoardCommand.h"
#include "rendering/surface/BoardSurfaceTestSupport.h"

namespace corvane {
namespace {

using namespace surface_testing;
using std::chrono::milliseconds;

// The board page around the surface: it takes the presses the surface lets through.
class Page final : public QWidget {
  public:
    Page() {
        // The page fills itself with a blue of its own, so wherever the surface leaves pixels
        // transparent this colour shows in the grabbed image.
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(40, 90, 160));
        setPalette(palette);
        resize(240, 180);
        // The page is the parent and deletes the surface with itself. There is no layout, so the
        // surface keeps the geometry set here until a test changes it.
        surface = new BoardSurface(this);
        surface->setGeometry(0, 0, 240, 180);
    }
    // Reads the pixels from the screen, so the result is what the past partial repaints left
    // there. `QWidget::grab` would render the widget anew and hide a stale area. The window has to
    // be exposed first.
    QImage shown() const { return screen()->grabWindow(winId()).toImage(); }

    BoardSurface* surface = nullptr;
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

class BoardSurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // Installed after the wait, so the paints that ran during the first exposure stay out of
        // the log.
        page.surface->installEventFilter(&log);
    }

    // Qt gathers update requests and paints later from the event loop. Without `processEvents` the
    // log would still be empty when a test reads it.
    void give(const BoardSurfacePainter::Inputs& inputs) {
        page.surface->setPainter(BoardSurfacePainter(inputs));
        QApplication::processEvents();
    }

    Page page;
    // Declared after the page and therefore destroyed before it. Qt drops a destroyed event filter
    // by itself, so the surface can go afterwards without calling into a dead log.
    PaintLog log;
};

TEST_F(BoardSurfaceTest, IsTheBoardSurfaceViewAndLeavesPointerInputToThePage) {
    EXPECT_EQ(page.surface->objectName(), QStringLiteral("board-surface"));
    EXPECT_EQ(page.surface->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(page.surface->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // The click goes to the window and not to a widget, so Qt has to find the receiver itself.
    // That makes the count a test of the surface letting the press through.
    QTest::mouseClick(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(page.presses, 1);
}

TEST_F(BoardSurfaceTest, RepaintsOnlyTheNewSegmentOfAStrokeBeingDrawn) {
    const auto session =
        sessionWith({strokeOf(figureEight(120, 90, 70, 50), styleOf(BrushKind::pressurePen, 5))},
                    BoardBackgroundMode::whiteboard);
    const Instant start = atMillis(5'000);
    give({.session = session, .now = start});
    // The draft holds this same list, so a `push_back` lengthens the stroke while the item's
    // address stays the same. Between two steps only the list's length and `now` differ.
    auto samples = std::make_shared<StrokeItem::SampleList>();
    const auto draft = StrokeItem::sharingSamples("draft", start, ToolKind::pen,
                                                  styleOf(BrushKind::pressurePen, 4), 1.0, samples);
    samples->push_back(sampleAt(20, 20, 0));
    give({.session = session, .currentItem = draft, .now = start + milliseconds(8)});
    log.regions.clear();

    samples->push_back(sampleAt(30, 24, 8));
    give({.session = session, .currentItem = draft, .now = start + milliseconds(16)});
    ASSERT_EQ(log.regions.size(), 1u);
    const QRect segment = log.regions[0].boundingRect();
    // The new segment goes from (20, 20) to (30, 24), hence a rectangle of 10 by 4. The limit of
    // 1,600 square pixels leaves room for the pen's width, but is far below the 43,200 of the
    // whole surface.
    EXPECT_TRUE(segment.contains(QRect(20, 20, 10, 4)));
    EXPECT_LT(segment.width() * segment.height(), 40 * 40);

    log.regions.clear();
    give({.session = session, .currentItem = draft, .now = start + milliseconds(16)});
    EXPECT_TRUE(log.regions.empty());  // equal inputs: no repaint
}

TEST_F(BoardSurfaceTest, ShowsWhatAFullRepaintShowsAfterEveryKindOfChange) {
    BoardSessionPtr session = sessionWith({}, BoardBackgroundMode::whiteboard);
    Instant now = atMillis(9'000);
    // Each item is added in a frame of its own, 50 ms apart, so the surface has to bring in six
    // kinds of content one after another. The fading stroke has 20 samples from 9,000 ms on, the
    // last at 9,190 ms.
    for (const BoardItemPtr& item : ItemList{
             strokeOf(figureEight(60, 60, 40, 40),
                      styleOf(BrushKind::pencil, 5, 0xFF303030, {.grain = 0.9})),
             strokeOf(figureEight(150, 100, 50, 50, 0, true),
                      styleOf(BrushKind::brushPen, 8, 0xC02040D0,
                              {.startTaper = 0.3, .endTaper = 0.3, .velocityOpacity = 1.0})),
             shapeOf(ShapeKind::arrow, {20, 160}, {200, 30}, 3.0), markerOf({200, 140}, 3),
             strokeOf(lineOfSamples(10, 90, 230, 95, 20, 9'000),
                      styleOf(BrushKind::marker, 12, 0xFFFFD000), ToolKind::fadingPen, "fading"),
             strokeOf(figureEight(100, 60, 30, 30), styleOf(BrushKind::dryBrush, 10))}) {
        session = appendBoardItem(session, item);
        now += milliseconds(50);
        give({.session = session, .now = now});
    }
    auto samples = std::make_shared<StrokeItem::SampleList>();
    const auto draft =
        StrokeItem::sharingSamples("draft", now, ToolKind::pen,
                                   styleOf(BrushKind::calligraphyPen, 7, 0xD0108040), 1.0, samples);
    // One frame for each sample, so the draft grows through 30 partial repaints and any error left
    // at a joint stays on the screen until the final comparison.
    for (const auto& sample : figureEight(120, 90, 60, 30)) {
        samples->push_back(sample);
        now += milliseconds(8);
        give({.session = session, .currentItem = draft, .now = now});
    }
    // The next frame has no draft and an older session, so the surface has to remove ink as well
    // as add it. The eraser then hits (150, 100), the point where the second figure of eight
    // crosses itself.
    session = session->undo();
    give({.session = session, .now = now});
    session = EraseAtCommand({150, 100}, 8).apply(session);
    now += milliseconds(1500);
    give({.session = session, .now = now});
    auto trail = LaserTrail::empty();
    // The trail moves from (40, 150) to (175, 78) and ends at 11,200 ms. The fading stroke is then
    // 2,010 ms old, within the default three seconds, so the comparison catches it half way
    // through its fade.
    for (int p = 0; p < 10; ++p) {
        now += milliseconds(16);
        trail = trail->addPoint({40.0 + 15 * p, 150.0 - 8 * p}, now, "laser");
        give({.session = session, .now = now, .laserTrail = trail});
    }

    Page reference;
    // Without the layer cache, and with the final painter set before the page is first shown, this
    // page never goes through the intermediate frames. It gives the picture the other page has to
    // match.
    reference.surface->setLayerCacheEnabled(false);
    reference.surface->setPainter(page.surface->painter());
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
    QApplication::processEvents();

    const PixelDifference diff = compareImages(reference.shown(), page.shown());
    EXPECT_EQ(diff.count, 0) << "first at " << diff.firstX << "," << diff.firstY << std::hex
                             << " expected " << diff.expected << " got " << diff.actual;
}

TEST_F(BoardSurfaceTest, FollowsItsSize) {
    const auto session = sessionWith({}, BoardBackgroundMode::blackboard);
    give({.session = session, .now = atMillis(0)});
    page.resize(300, 200);
    // With no layout the page does not pass its size on, so the surface is resized by hand.
    page.surface->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(page.surface->compositor().size(), QSize(300, 200));
    const QImage shown = page.shown();
    // (290, 190) lies outside the old 240 by 180 area, so it has the board's colour only if the
    // newly gained part was painted.
    EXPECT_EQ(shown.pixel(290, 190), 0xFF101411u);
}

}  // namespace
}  // namespace corvane
