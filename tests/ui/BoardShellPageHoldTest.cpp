/*
 * Tests the temporary annotation hold, in which a key held down shows a hidden board for drawing
 * and letting go hides it again, and then the plain hotkeys. Every test starts with the board
 * hidden, so a hold must wait for the host to show it. Scripted answers stretch that wait, which
 * lets pointer events arrive before the mode has changed. The page keeps such events and either
 * replays them or drops them, depending on the answer.
 */
#include <gtest/gtest.h>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;
using Answer = testing_support::ScriptedHostCall::Answer;

AppHotkeyEvent hold(AppHotkeyPhase phase) {
    return {.action = AppHotkeyAction::temporaryAnnotate, .phase = phase};
}

class BoardShellPageHoldTest : public BoardShellPageFixture {
  protected:
    void SetUp() override {
        startPage();
        // Hidden first, so that the hold has to ask the host to show the board.
        page_->handleHotkeyEvent(
            {.action = AppHotkeyAction::boardToggle, .phase = AppHotkeyPhase::down});
        settle();
        ASSERT_EQ(session().visibility(), BoardVisibility::hidden);
        // The calls made by the start and the hiding are forgotten, so the record holds only what
        // the test itself causes.
        fake_.hostCalls.clear();
    }

    // Sends the event through the host's hotkey stream, as a real key press would come, and
    // settles so that the page has dealt with it on return.
    void sendHotkey(AppHotkeyEvent event) {
        fake_.hotkeys.add(event);
        settle();
    }
};

TEST_F(BoardShellPageHoldTest, PointerEventsWhileTheHoldStartsAreReplayedInOrder) {
    // The answer to the request to show the board is held back, which keeps the hold pending until
    // release().
    fake_.boardVisible.script({Answer::hold});
    sendHotkey(hold(AppHotkeyPhase::down));
    ASSERT_TRUE(page_->interaction().temporaryAnnotationPending());

    const Instant firstArrival = now();
    page_->handlePointerDown(mouseAt(100, 100));
    advance(std::chrono::milliseconds(10));
    page_->handlePointerMove(mouseAt(110, 100));
    page_->handlePointerMove(mouseAt(120, 100));
    page_->handlePointerMove(mouseAt(130, 100));
    // One down and three moves are waiting, and no draft may exist before the host has agreed.
    EXPECT_EQ(page_->deferredPointerEvents().size(), 4U);
    EXPECT_FALSE(page_->draftItem());

    advance(std::chrono::milliseconds(30));
    fake_.boardVisible.release(true);
    settle();
    EXPECT_EQ(session().interactionMode(), InteractionMode::temporaryAnnotating);
    EXPECT_TRUE(page_->deferredPointerEvents().empty());
    ASSERT_TRUE(page_->draftItem());
    const StrokeItem* draft = page_->draftItem()->asStroke();
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(draft->samples().size(), 4U);
    // The replay happens 40 ms after the press, 10 and 30 ms having been advanced. Stamping the
    // samples at replay would lose the true timing of the stroke.
    EXPECT_EQ(draft->samples().front().timestamp(), firstArrival)
        << "replayed events keep the time they first arrived";
    // The last sample is the last move, so the waiting events kept their order.
    EXPECT_DOUBLE_EQ(draft->samples().back().x(), 130);

    // Letting go of the key keeps the stroke and hides the board again.
    sendHotkey(hold(AppHotkeyPhase::up));
    // No pointer up was sent, so it is the key's release that turns the draft into an item.
    EXPECT_EQ(session().items().size(), 1U);
    EXPECT_EQ(session().visibility(), BoardVisibility::hidden);
    EXPECT_EQ(fake_.hostCalls.back(), "clickThrough:on");
}

TEST_F(BoardShellPageHoldTest, ARefusedHoldDropsTheHeldEvents) {
    fake_.boardVisible.script({Answer::hold});
    sendHotkey(hold(AppHotkeyPhase::down));
    page_->handlePointerDown(mouseAt(100, 100));
    page_->handlePointerMove(mouseAt(110, 100));
    // The host says no, and the stroke that was waiting must not appear on the board later.
    fake_.boardVisible.release(false);
    settle();
    EXPECT_TRUE(page_->deferredPointerEvents().empty());
    EXPECT_NE(session().interactionMode(), InteractionMode::temporaryAnnotating);
    EXPECT_FALSE(page_->draftItem());
    EXPECT_TRUE(session().items().empty());
}

TEST_F(BoardShellPageHoldTest, AnInterruptedHoldDiscardsTheStroke) {
    // No answer is scripted this time, so the hold is already active once the key event has
    // settled.
    sendHotkey(hold(AppHotkeyPhase::down));
    ASSERT_EQ(session().interactionMode(), InteractionMode::temporaryAnnotating);
    page_->handlePointerDown(mouseAt(100, 100));
    page_->handlePointerMove(mouseAt(150, 120));
    // An interruption ends the hold as a release does, but the open stroke is thrown away where a
    // release would keep it.
    fake_.holdInterruptions.add(Signal{});
    settle();
    EXPECT_TRUE(session().items().empty());
    EXPECT_FALSE(page_->draftItem());
    EXPECT_EQ(session().visibility(), BoardVisibility::hidden);
    // The host's own release afterwards finds no hold and changes nothing.
    const auto calls = fake_.hostCalls.size();
    sendHotkey(hold(AppHotkeyPhase::up));
    // An unchanged number of calls shows that the late release did not ask the host to hide the
    // board a second time.
    EXPECT_EQ(fake_.hostCalls.size(), calls);
}

TEST_F(BoardShellPageHoldTest, ProductHotkeysActOnKeyDownOnly) {
    // SetUp left the board hidden, so it is shown before the tool keys are tried.
    sendHotkey({.action = AppHotkeyAction::boardToggle, .phase = AppHotkeyPhase::down});
    ASSERT_EQ(session().visibility(), BoardVisibility::visible);
    struct Case {
        AppHotkeyAction action;
        ToolKind tool;
    };
    // The pen comes last, so the line key's up and cancelled phases below would be noticed if they
    // changed the tool.
    for (const Case& c : {Case{AppHotkeyAction::selectHighlighter, ToolKind::highlighter},
                          Case{AppHotkeyAction::selectEraser, ToolKind::eraser},
                          Case{AppHotkeyAction::selectFadingInk, ToolKind::fadingPen},
                          Case{AppHotkeyAction::selectPen, ToolKind::pen}}) {
        sendHotkey({.action = c.action, .phase = AppHotkeyPhase::down});
        EXPECT_EQ(session().currentTool(), c.tool);
    }
    sendHotkey({.action = AppHotkeyAction::selectWhiteboard, .phase = AppHotkeyPhase::down});
    EXPECT_EQ(session().backgroundMode(), BoardBackgroundMode::whiteboard);
    sendHotkey({.action = AppHotkeyAction::selectLine, .phase = AppHotkeyPhase::up});
    sendHotkey({.action = AppHotkeyAction::selectLine, .phase = AppHotkeyPhase::cancelled});
    EXPECT_EQ(session().currentTool(), ToolKind::pen) << "up and cancelled do nothing";

    drag({{10, 10}, {20, 20}});
    // The up phase is sent first and must leave the stroke alone. Only the down phase after it
    // undoes.
    sendHotkey({.action = AppHotkeyAction::undo, .phase = AppHotkeyPhase::up});
    EXPECT_EQ(session().items().size(), 1U);
    sendHotkey({.action = AppHotkeyAction::undo, .phase = AppHotkeyPhase::down});
    EXPECT_TRUE(session().items().empty());
    // A new stroke is drawn because the undo emptied the board and the clear needs something to
    // remove.
    drag({{10, 10}, {20, 20}});
    sendHotkey({.action = AppHotkeyAction::clear, .phase = AppHotkeyPhase::down});
    EXPECT_TRUE(session().items().empty());
    sendHotkey({.action = AppHotkeyAction::menuToggle, .phase = AppHotkeyPhase::down});
    EXPECT_FALSE(page_->menuVisible());
    sendHotkey({.action = AppHotkeyAction::pointerToggle, .phase = AppHotkeyPhase::down});
    EXPECT_EQ(session().interactionMode(), InteractionMode::pointer);
}

}  // namespace
}  // namespace corvane
