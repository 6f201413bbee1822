/*
 * Checks that the effects overlay leaves the mouse to the board beneath it and repaints no more
 * than its effects need. The fixture lays a press counter and the overlay over the same area of
 * one window and empties the paint log once the first paints are through. `give` sets a painter
 * and runs the event loop, so the repaint it causes is logged when it returns. The tests then read
 * the logged regions, and an empty log means that no paint took place.
 */
#include "rendering/surface/PresentationEffectsOverlay.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "rendering/surface/PaintLog.h"

namespace corvane {
namespace {

// A fixed start; a tick is this plus an offset, so the age of a highlight is exact.
const Instant kOverlayNow = instantFromEpochMicros(1'700'000'000'000'000);

// The board under the overlay: counts the presses that reach it.
class PressTarget final : public QWidget {
  public:
    using QWidget::QWidget;
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

class PresentationEffectsOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(400, 300);
        board = new PressTarget(&window);
        board->setGeometry(0, 0, 400, 300);
        overlay = new PresentationEffectsOverlay(&window);
        overlay->setGeometry(0, 0, 400, 300);
        // Puts the overlay on top for certain. A press that still reaches the board has then
        // passed through the overlay, not beside it.
        overlay->raise();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        overlay->installEventFilter(&log);
        // Paints still waiting from the first exposure run now and are then thrown away, so the
        // first `give` of a test starts with an empty log.
        QApplication::processEvents();
        log.regions.clear();
    }

    void give(const PresentationEffectsPainter& painter) {
        overlay->setPainter(painter);
        QApplication::processEvents();
    }

    // The same state, cursor and time give an equal painter, which is how the tests stand for a
    // frame where nothing changed.
    static PresentationEffectsPainter haloAt(const PresentationEffectStatePtr& state,
                                             BoardPoint cursor, Instant now = kOverlayNow) {
        return PresentationEffectsPainter(state, now, InteractionMode::pointer, cursor, true,
                                          false);
    }

    QWidget window;
    PressTarget* board = nullptr;
    PresentationEffectsOverlay* overlay = nullptr;
    surface_testing::PaintLog log;
};

TEST_F(PresentationEffectsOverlayTest, LetsEveryPointerEventThroughToTheBoard) {
    give(haloAt(PresentationEffectState::initial(), {100.0, 100.0}));
    // `childAt` skips widgets that are transparent to the mouse, so it names the board although
    // the overlay lies above it. The click then confirms the same with a real event.
    EXPECT_EQ(window.childAt(100, 100), board);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(board->presses, 1);
    EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(overlay->objectName(), QStringLiteral("presentation-effects-paint"));
}

TEST_F(PresentationEffectsOverlayTest, RepaintsOnlyTheAreaOfTheOldAndNewEffects) {
    const auto state = PresentationEffectState::initial();  // halo on, spotlight off
    give(haloAt(state, {100.0, 100.0}));
    ASSERT_EQ(log.regions.size(), 1u);
    // 48 by 48 from (76, 76) is 24 pixels to each side of the cursor at (100, 100). The width
    // limit of 80 leaves less than 16 more on each side for soft edges and rounding.
    EXPECT_TRUE(log.regions[0].boundingRect().contains(QRect(76, 76, 48, 48)));
    EXPECT_LT(log.regions[0].boundingRect().width(), 80);

    log.regions.clear();
    give(haloAt(state, {100.0, 100.0}));  // nothing changed
    EXPECT_TRUE(log.regions.empty());

    give(haloAt(state, {200.0, 100.0}));  // moved: both the old and the new halo
    ASSERT_EQ(log.regions.size(), 1u);
    const QRect moved = log.regions[0].boundingRect();
    // From the old halo's left edge, 100 - 24 = 76, to the new one's right edge, 200 + 24 = 224,
    // hence a width of 148. Leaving out the old place would leave a ghost of the halo there.
    EXPECT_TRUE(moved.contains(QRect(76, 76, 148, 48)));
    EXPECT_LT(moved.height(), 80);
}

TEST_F(PresentationEffectsOverlayTest, TheSpotlightRepaintsTheWholeOverlay) {
    const auto state = PresentationEffectState::initial()->copyWith(
        {.settings = PresentationEffectSettings(false, true, true)});
    give(haloAt(state, {100.0, 100.0}));
    // Stops the test when nothing was painted, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(log.regions.empty());
    EXPECT_EQ(log.regions.back().boundingRect(), overlay->rect());
}

TEST_F(PresentationEffectsOverlayTest, ATimeTickRepaintsAnimatingHighlightsButNotAStillBoard) {
    auto state = PresentationEffectState::initial()->copyWith(
        {.settings = PresentationEffectSettings(false, false, true)});
    // This painter is the baseline for the tick that follows. Its own repaint, if there is one, is
    // dropped from the log.
    give(PresentationEffectsPainter(state, kOverlayNow, InteractionMode::idle, std::nullopt, false,
                                    false));
    log.regions.clear();
    give(PresentationEffectsPainter(state, kOverlayNow + std::chrono::milliseconds(100),
                                    InteractionMode::idle, std::nullopt, false, false));
    EXPECT_TRUE(log.regions.empty());  // nothing is drawn before or after

    // The click is stamped at the start and shown 100 ms later, so the highlight is part way
    // through its life. The log is still empty from the check above, so the one region belongs to
    // this step; it surrounds the click and stays away from (100, 100).
    state = state->registerClick({300.0, 200.0}, kOverlayNow);
    give(PresentationEffectsPainter(state, kOverlayNow + std::chrono::milliseconds(100),
                                    InteractionMode::idle, std::nullopt, false, false));
    ASSERT_EQ(log.regions.size(), 1u);
    EXPECT_TRUE(log.regions[0].boundingRect().contains(QPoint(300, 200)));
    EXPECT_FALSE(log.regions[0].boundingRect().contains(QPoint(100, 100)));
}

}  // namespace
}  // namespace corvane
