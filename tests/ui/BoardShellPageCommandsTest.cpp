/*
 * Drives a started board page through its commands and checks what reaches the session, the tool
 * style, the docked panels and the host. SetUp has already built and shown the page, so each test
 * only issues commands, drags with the mouse and reads the results back. Time is virtual: ink
 * fades only when a test advances the executor, which also moves the page's clock.
 */
#include <gtest/gtest.h>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;

class BoardShellPageCommandsTest : public BoardShellPageFixture {
  protected:
    void SetUp() override { startPage(); }
};

TEST_F(BoardShellPageCommandsTest, HighlighterTakesTheMarkerPresetAndThePenKeepsItsStyle) {
    page_->selectTool(ToolKind::highlighter);
    EXPECT_EQ(session().currentTool(), ToolKind::highlighter);
    EXPECT_EQ(page_->brushPresets().selectedPresetId(), "marker");
    EXPECT_EQ(page_->toolStyle()->argbColor(), 0xFFFFD84D);
    EXPECT_DOUBLE_EQ(page_->toolStyle()->thickness(), 28.0);
    // The marker preset's opacity times the default global opacity.
    EXPECT_DOUBLE_EQ(page_->toolStyle()->opacity(), 0.65 * 0.85);
    const auto highlighterStyle = page_->toolStyle();

    // Selecting it again changes nothing.
    page_->selectTool(ToolKind::highlighter);
    EXPECT_EQ(page_->toolStyle(), highlighterStyle);

    page_->selectTool(ToolKind::pen);
    EXPECT_EQ(page_->toolStyle(), highlighterStyle) << "other tool changes keep the style";
}

TEST_F(BoardShellPageCommandsTest, BrushPresetsChooseTheirTool) {
    // This colour is chosen only to be overridden: the marker preset brings its own 0xFFFFD84D.
    page_->selectColor(0xFF50E090);
    page_->selectBrushPreset("marker");
    EXPECT_EQ(session().currentTool(), ToolKind::highlighter);
    EXPECT_EQ(page_->toolStyle()->argbColor(), 0xFFFFD84D);
    // The colour changes between the two presets, so the last check can tell a pen preset, which
    // keeps 0xFF5B8CFF, from the marker, which replaced the chosen colour.
    page_->selectColor(0xFF5B8CFF);
    page_->selectBrushPreset("calligraphy-pen");
    EXPECT_EQ(session().currentTool(), ToolKind::pen);
    EXPECT_EQ(page_->toolStyle()->argbColor(), 0xFF5B8CFF) << "a pen preset keeps the colour";
    EXPECT_EQ(page_->toolStyle()->brushKind(), BrushKind::calligraphyPen);
    const auto style = page_->toolStyle();
    // An unknown id leaves the style exactly as the calligraphy preset left it.
    page_->selectBrushPreset("no-such-preset");
    EXPECT_EQ(page_->toolStyle(), style);
}

TEST_F(BoardShellPageCommandsTest, StylesReachTheNextStroke) {
    page_->selectColor(0xFF5B8CFF);
    page_->selectThickness(9);
    drag({{10, 10}, {30, 30}});
    // The drag has settled by now, so the finished stroke is the last item on the board.
    const BoardItem& item = *session().items().back();
    EXPECT_EQ(item.style()->argbColor(), 0xFF5B8CFF);
    EXPECT_DOUBLE_EQ(item.style()->thickness(), 9);
    page_->selectBackground(BoardBackgroundMode::blackboard);
    EXPECT_EQ(session().backgroundMode(), BoardBackgroundMode::blackboard);
    // The single snapshot comes from the drag. The colour and thickness chosen before it and the
    // background chosen after it add none.
    EXPECT_EQ(session().undoSnapshots().size(), 1U) << "style and background take no undo step";
}

TEST_F(BoardShellPageCommandsTest, MarkerNumbersStartAgainAfterAReset) {
    page_->selectTool(ToolKind::numberedMarker);
    for (int i = 0; i < 3; ++i) {
        // A drag with one point is a press and a release on the same spot, which places one
        // marker. The three land at x 100, 140 and 180.
        drag({{100.0 + 40 * i, 100}});
    }
    page_->resetNumberedMarkerSequence();
    drag({{300, 300}});
    ASSERT_EQ(session().items().size(), 4U);
    // This is the fourth marker on the board, so a sequence that ran on from 1 would show 4 here.
    EXPECT_EQ(session().items().back()->asNumberedMarker()->number(), 1);
}

TEST_F(BoardShellPageCommandsTest, UndoAndRedoDropTheGestureInProgress) {
    drag({{10, 10}, {30, 30}});
    // The second gesture gets no pointer up, so the undo meets a finished stroke and an open draft
    // at the same time.
    page_->handlePointerDown(mouseAt(100, 100));
    page_->handlePointerMove(mouseAt(120, 110));
    page_->undo();
    EXPECT_TRUE(session().items().empty());
    EXPECT_FALSE(page_->draftItem());
    EXPECT_FALSE(page_->activePointer().has_value());
    // Only the finished stroke comes back, as the dropped draft never became an item.
    page_->redo();
    EXPECT_EQ(session().items().size(), 1U);
    page_->clearBoard();
    EXPECT_TRUE(session().items().empty());
    page_->undo();
    EXPECT_EQ(session().items().size(), 1U) << "a clear is one undo step";
}

TEST_F(BoardShellPageCommandsTest, UndoneFadingInkPastItsTimeExpiresAtTheNextTick) {
    page_->selectTool(ToolKind::fadingPen);
    drag({{10, 10}, {30, 30}});
    page_->clearBoard();
    // The stroke's time runs out while it is cleared away; nothing animates meanwhile.
    advance(std::chrono::seconds(5));
    // With no timer running, nothing could expire the ink while it was off the board, so the undo
    // is what has to start the timer again.
    ASSERT_FALSE(page_->effectTimerRunning());
    page_->undo();
    ASSERT_EQ(session().items().size(), 1U);
    EXPECT_TRUE(page_->effectTimerRunning()) << "the restored ink is expired and must go";
    // One step of 100 ms is enough for the tick that removes the restored ink, because its time
    // ran out during the five seconds.
    advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(session().items().empty());
    advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(page_->effectTimerRunning());
}

TEST_F(BoardShellPageCommandsTest, FadingInkFadesAwayAfterItsLifetime) {
    page_->selectTool(ToolKind::fadingPen);
    drag({{10, 10}, {30, 30}});
    ASSERT_EQ(session().items().size(), 1U);
    EXPECT_TRUE(page_->effectTimerRunning());
    // The two steps bracket the lifetime: the ink is still there after 2900 ms and gone after 3200
    // ms.
    advance(std::chrono::milliseconds(2900));
    EXPECT_EQ(session().items().size(), 1U);
    advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(session().items().empty());
    // The drag took the one snapshot that is counted here.
    EXPECT_EQ(session().undoSnapshots().size(), 1U) << "expiry takes no undo step";
    advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(page_->effectTimerRunning());
}

TEST_F(BoardShellPageCommandsTest, PanelsAreExclusiveAndTheMenuHidesOnlyAVisibleBoard) {
    page_->toggleSettingsPanel();
    EXPECT_EQ(page_->dockedPanel(), DockedPanel::settings);
    // Opening one panel replaces the other without closing it first, while a second toggle of the
    // same panel closes it.
    page_->toggleDisplayPanel();
    EXPECT_EQ(page_->dockedPanel(), DockedPanel::displays);
    page_->toggleDisplayPanel();
    EXPECT_FALSE(page_->dockedPanel().has_value());

    // A panel is opened again so that hiding the menu has something to close.
    page_->toggleSettingsPanel();
    page_->toggleMenuVisibility();
    EXPECT_FALSE(page_->menuVisible());
    EXPECT_FALSE(page_->dockedPanel().has_value()) << "hiding the menu closes its surfaces";
    page_->toggleMenuVisibility();
    EXPECT_TRUE(page_->menuVisible());

    // The board is hidden through its hotkey, and the result is read only once the executor has
    // run dry.
    page_->handleHotkeyEvent(
        {.action = AppHotkeyAction::boardToggle, .phase = AppHotkeyPhase::down});
    settle();
    ASSERT_EQ(session().visibility(), BoardVisibility::hidden);
    page_->toggleMenuVisibility();
    EXPECT_TRUE(page_->menuVisible()) << "nothing happens on a hidden board";

    page_->requestExit();
    EXPECT_EQ(fake_.exitRequests, 1);
}

}  // namespace
}  // namespace corvane
