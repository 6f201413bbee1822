/*
 * Exercises the widgets stacked on the board page by driving the page as a host would and then
 * looking each widget up by its object name. Input goes in through page handlers or the fake
 * host's recording states, `settle()` lets the page react, and only then are the widgets read.
 * Time moves only through `advance()`, which makes the limit on latency events testable to the
 * millisecond. The toolbar test builds its own page without the fixture because it needs control
 * over what happens before the first resize.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "rendering/surface/BoardSurface.h"
#include "ui/BoardDrawingCursor.h"
#include "ui/BoardInputLayer.h"
#include "ui/BoardShellPageFixture.h"
#include "ui/RecordingHud.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;
using namespace std::chrono_literals;

class BoardShellPageLayersTest : public BoardShellPageFixture {
  protected:
    void SetUp() override { startPage(); }

    // The lookup goes by object name and type, so it yields null when either differs. Leaving out
    // `T` gives a plain QWidget, which is enough for visibility checks.
    template <class T = QWidget>
    T* find(const char* key) const {
        return page_->findChild<T*>(QString::fromLatin1(key));
    }

    // Settles before returning, so a caller can check the badge straight away. The elapsed time is
    // the same 65 seconds for every phase; a test that cares about it adds its own state.
    void record(RecordingHudPhase phase) {
        fake_.recordingStates.add({.phase = phase, .elapsed = 65s});
        settle();
    }

    // Filters the whole event log on each call, in logged order, so `back()` is the newest latency
    // event and the size counts from the start of the test.
    std::vector<DiagnosticEvent> latencyEvents() const {
        std::vector<DiagnosticEvent> found;
        for (const DiagnosticEvent& event : fake_.events()) {
            if (event.name() == "recording.drawing_latency") {
                found.push_back(event);
            }
        }
        return found;
    }
};

TEST_F(BoardShellPageLayersTest, TheSurfacePaintsTheSessionAndTheDraft) {
    auto* surface = find<BoardSurface>("board-surface");
    ASSERT_NE(surface, nullptr);
    page_->handlePointerDown(mouseAt(10, 10));
    page_->handlePointerMove(mouseAt(40, 40));
    settle();
    EXPECT_EQ(surface->painter().session(), page_->session());
    EXPECT_EQ(surface->painter().currentItem(), page_->draftItem());
    EXPECT_FALSE(surface->painter().nativeInkPaintingSuppressed());
}

TEST_F(BoardShellPageLayersTest, TheDrawnCursorShowsOnlyWhileTheBoardDraws) {
    auto* cursor = find<BoardDrawingCursor>("board-drawing-cursor");
    auto* input = find<BoardInputLayer>("board-input-layer");
    // A hover without a press is what gives the drawn cursor a look; the platform cursor is
    // blanked at the same time so that two pointers never overlap.
    page_->handleCursorHover(mouseAt(300, 300));
    settle();
    ASSERT_TRUE(cursor->look().has_value());
    EXPECT_EQ(cursor->look()->tool, ToolKind::pen);
    EXPECT_EQ(input->cursor().shape(), Qt::BlankCursor);

    page_->handlePointerDown(mouseAt(300, 300));
    settle();
    EXPECT_FALSE(cursor->look().has_value()) << "a pressed button shows the platform pointer";
    EXPECT_EQ(input->cursor().shape(), Qt::ArrowCursor);
    page_->handlePointerUp(mouseAt(300, 300));
    settle();
    EXPECT_TRUE(cursor->look().has_value());

    page_->selectTool(ToolKind::laser);
    page_->selectColor(0xFF5B8CFF);
    settle();
    EXPECT_EQ(cursor->look()->tool, ToolKind::laser);

    // Pointer mode takes away the look but not the widget, so visibility of the cursor layer says
    // nothing about whether a cursor is drawn.
    page_->togglePointerMode();
    settle();
    EXPECT_FALSE(cursor->look().has_value());
    EXPECT_EQ(input->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(cursor->isVisible()) << "the cursor layer stays while the board shows";
}

TEST_F(BoardShellPageLayersTest, EffectsOverlayFollowsItsSwitches) {
    EXPECT_TRUE(find("presentation-effects-overlay")->isVisible());
    // All three switches go off before the overlay is checked, since the test expects it hidden
    // only with none of them left on. The cursor layer must not disappear with it.
    page_->setCursorHaloEnabled(false);
    page_->setSpotlightEnabled(false);
    page_->setClickHighlightEnabled(false);
    settle();
    EXPECT_FALSE(find("presentation-effects-overlay")->isVisible());
    EXPECT_TRUE(find("board-drawing-cursor")->isVisible());
    page_->handlePointerDown(mouseAt(10, 10));
    page_->handlePointerUp(mouseAt(10, 10));
    EXPECT_TRUE(page_->effects().effectState()->clickHighlights().empty());
    EXPECT_FALSE(page_->effectTimerRunning()) << "no highlight, no timer";
}

TEST_F(BoardShellPageLayersTest, RecordingBadgeShowsWhileARecordingIsNotIdle) {
    auto* badge = find<RecordingHud>("recording-hud");
    EXPECT_FALSE(badge->isVisible());
    record(RecordingHudPhase::recording);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->width(), 260);
    // 1008 plus the width of 260 is 1268, which leaves a margin of 12 to the right edge of a page
    // 1280 wide.
    EXPECT_EQ(badge->pos(), QPoint(1008, 636)) << "the free bottom-right corner";
    EXPECT_EQ(badge->state().phase, RecordingHudPhase::recording);
    record(RecordingHudPhase::idle);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(BoardShellPageLayersTest, ThePageKeepsTheRecordingStateTheHostSentLast) {
    EXPECT_EQ(page_->recordingHud(), RecordingHudState{}) << "idle, nothing elapsed, at start";
    const RecordingHudState failed{.phase = RecordingHudPhase::failed,
                                   .elapsed = 12s,
                                   .message = "Disk full",
                                   .outputPath = std::nullopt};
    // A different state goes first, so the test fails if the page holds on to an earlier state
    // instead of replacing it.
    record(RecordingHudPhase::paused);
    fake_.recordingStates.add(failed);
    settle();
    EXPECT_EQ(page_->recordingHud(), failed);
    EXPECT_EQ(find<RecordingHud>("recording-hud")->state(), failed) << "the badge shows it";
}

TEST_F(BoardShellPageLayersTest, DrawingLatencyIsLoggedAtMostEveryQuarterSecondWhileRecording) {
    page_->handlePointerDown(mouseAt(10, 10));
    page_->handlePointerUp(mouseAt(10, 10));
    settle();
    EXPECT_TRUE(latencyEvents().empty()) << "nothing while not recording";

    record(RecordingHudPhase::recording);
    page_->handlePointerDown(mouseAt(10, 10));
    settle();
    // The move comes 100 ms after the logged press, inside the quarter second, so the count stays
    // at one.
    advance(100ms);
    page_->handlePointerMove(mouseAt(20, 20));
    settle();
    ASSERT_EQ(latencyEvents().size(), 1U);
    const DiagnosticProperties& properties = latencyEvents().front().properties();
    EXPECT_EQ(properties.at("latencyMs"), 0);
    EXPECT_EQ(properties.at("tool"), "pen");
    EXPECT_EQ(properties.at("interactionMode"), "idle");
    EXPECT_EQ(properties.at("inputPhase"), "down");
    EXPECT_EQ(properties.at("recordingPhase"), "recording");
    // 100 ms plus 200 ms puts the release 300 ms after the logged press, past the limit, so it is
    // logged.
    advance(200ms);
    page_->handlePointerUp(mouseAt(20, 20));
    settle();
    ASSERT_EQ(latencyEvents().size(), 2U);
    EXPECT_EQ(latencyEvents().back().properties().at("inputPhase"), "up");

    record(RecordingHudPhase::paused);
    // A full second rules out the time limit as the reason for silence: the count stays at two
    // because the recording is paused.
    advance(1s);
    page_->handlePointerDown(mouseAt(10, 10));
    settle();
    EXPECT_EQ(latencyEvents().size(), 2U);
}

TEST(BoardShellPageStartTest, TheToolbarIsPlacedForTheSizeThePageIsShownAt) {
    toolkit::ManualExecutor executor;
    testing_support::FakeBootstrap fake(executor);
    // The overlay window starts hidden, before it has its size.
    BoardShellPage page(fake.bootstrap, executor, [] { return Instant{}; });
    // Runs the queued work while the page still has its initial size, so the later checks prove
    // that the toolbar is placed again after the resize.
    executor.runUntilIdle();
    page.resize(1920, 1080);
    page.show();
    executor.runUntilIdle();
    // The toolbar is centred: (1920 - 738) / 2 = 591 from the left, 12 from the top.
    EXPECT_EQ(page.toolbarPosition(), QPointF((1920 - 738) / 2.0, 12));
    EXPECT_EQ(page.viewportSize(), QSizeF(1920, 1080));
}

TEST_F(BoardShellPageLayersTest, AHiddenBoardKeepsNoKeyboardInItsPanel) {
    page_->toggleSettingsPanel();
    settle();
    auto* field = page_->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // As after the host granted the field the keyboard.
    field->setReadOnly(false);
    field->setFocusPolicy(Qt::StrongFocus);
    page_->activateWindow();
    // Qt reports a focus widget only for the active window, so without this wait the focus check
    // below could pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_->windowHandle()));
    field->setFocus();
    const QString before = field->text();

    page_->handleHotkeyEvent(
        {.action = AppHotkeyAction::boardToggle, .phase = AppHotkeyPhase::down});
    settle();
    ASSERT_EQ(session().visibility(), BoardVisibility::hidden);
    ASSERT_FALSE(field->isVisible());
    EXPECT_NE(QApplication::focusWidget(), field);
    // The key goes to the window, not to the field, so Qt itself picks the receiver. A field that
    // had kept the focus would gain an "x" here.
    QTest::keyClick(page_->windowHandle(), 'x');
    EXPECT_EQ(field->text(), before);
}

}  // namespace
}  // namespace corvane
