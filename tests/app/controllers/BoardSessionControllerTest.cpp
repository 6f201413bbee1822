/*
 * Drives a session controller through edits, mode changes and loads, and compares the session
 * pointers it returns and holds. Equal pointers mean that a call left the session alone; a
 * different one means that a new session took its place. Pointers the tests took earlier therefore
 * still describe the earlier state after later calls. Item edits are also checked through the undo
 * snapshots, which tool, background and mode changes must not add to. Every test builds its own
 * controllers, so no history passes from one test to the next.
 */
#include "app/controllers/BoardSessionController.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/BoardStateTransitions.h"
#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::makeMarker;
using testing::makeShape;
using testing::makeStroke;
using testing::makeText;
using testing::sampleAt;

// Fields that are not named in the initializer keep their old values, so a second copyWith on the
// result can hide the board without losing the availability set here.
BoardSessionPtr withAvailability(AvailabilityState availability) {
    return BoardSession::newBoard()->copyWith({.availability = availability});
}

TEST(BoardSessionControllerTest, OperationsWithNothingToChangeKeepTheSameSession) {
    BoardSessionController controller(BoardSession::newBoard());
    const BoardSessionPtr start = controller.session();

    // These calls share one controller, so each expectation also depends on the earlier calls
    // having changed nothing. The arguments are what a new board already has: the pen, a
    // transparent background, visible, and pointer mode off.
    EXPECT_EQ(controller.undo(), start);
    EXPECT_EQ(controller.redo(), start);
    EXPECT_EQ(controller.clear(), start);
    EXPECT_EQ(controller.selectTool(ToolKind::pen), start);
    EXPECT_EQ(controller.selectBackground(BoardBackgroundMode::transparent), start);
    EXPECT_EQ(controller.setVisibility(true), start);
    EXPECT_EQ(controller.setPointerMode(false), start);
    EXPECT_EQ(controller.finishTemporaryAnnotating(), start);
    EXPECT_EQ(controller.recoverToVisibleIdle(), start);
    EXPECT_EQ(controller.commit(nullptr), start);
    // Clearing an empty board is not a step either, so undo still has nothing to go back to.
    EXPECT_FALSE(controller.session()->canUndo());
}

TEST(BoardSessionControllerTest, CommitOfEveryKindTakesOneSnapshotAndDropsRedo) {
    const std::vector<BoardItemPtr> items = {
        makeStroke({sampleAt(1, 1), sampleAt(5, 5)}),
        makeShape(ShapeKind::arrow, {0, 0}, {10, 10}),
        makeText({2, 2}, "Text", 24),
        makeMarker({3, 3}, 16),
    };
    for (const BoardItemPtr& item : items) {
        BoardSessionController controller(BoardSession::newBoard());
        // The commit and undo leave an empty board with something to redo. Without them the check
        // at the end that redo is gone would pass whatever commit did.
        controller.commit(makeStroke({sampleAt(9, 9)}));
        controller.undo();
        ASSERT_TRUE(controller.session()->canRedo());

        const BoardSessionPtr& session = controller.commit(item);

        // The undone stroke is off the board and its snapshot is used up, so one item and one
        // snapshot both belong to the new commit alone.
        ASSERT_EQ(session->items().size(), 1U);
        EXPECT_EQ(session->items().back(), item);
        EXPECT_EQ(session->undoSnapshots().size(), 1U);
        EXPECT_FALSE(session->canRedo());
    }
}

TEST(BoardSessionControllerTest, ClearRemovesEverythingInOneUndoableStep) {
    BoardSessionController controller(BoardSession::newBoard());
    controller.commit(makeStroke({sampleAt(1, 1)}));
    controller.commit(makeText({2, 2}, "a", 24));
    const SharedItemList before = controller.session()->itemList();

    controller.clear();
    EXPECT_TRUE(controller.session()->items().empty());

    // Two items were on the board, so a clear that took a snapshot for each item would need a
    // second undo to get back to the same list.
    controller.undo();
    EXPECT_EQ(controller.session()->itemList(), before);
}

TEST(BoardSessionControllerTest, ToolAndBackgroundChangesTakeNoSnapshot) {
    BoardSessionController controller(BoardSession::newBoard());
    const BoardSessionPtr start = controller.session();

    controller.selectTool(ToolKind::laser);
    controller.selectBackground(BoardBackgroundMode::blackboard);

    // The session is replaced, which shows that the changes took hold, yet undo stays empty. After
    // picking a tool, undo thus still goes to the last change of the items.
    EXPECT_NE(controller.session(), start);
    EXPECT_EQ(controller.session()->currentTool(), ToolKind::laser);
    EXPECT_EQ(controller.session()->backgroundMode(), BoardBackgroundMode::blackboard);
    EXPECT_FALSE(controller.session()->canUndo());
}

TEST(BoardSessionControllerTest, PointerModeNeedsNormalAvailability) {
    struct Case {
        AvailabilityState availability;
        InteractionMode expected;
    };
    for (const Case& c : {Case{AvailabilityState::normal, InteractionMode::pointer},
                          Case{AvailabilityState::suspended, InteractionMode::idle},
                          Case{AvailabilityState::permissionBlocked, InteractionMode::idle}}) {
        // The board starts hidden so that the visible result must come from setPointerMode. It
        // shows the board in all three cases, but the mode turns to pointer just under normal
        // availability; a suspended board, for example, becomes visible and stays idle.
        BoardSessionController controller(
            withAvailability(c.availability)->copyWith({.visibility = BoardVisibility::hidden}));
        const BoardSessionPtr& session = controller.setPointerMode(true);
        EXPECT_EQ(session->visibility(), BoardVisibility::visible);
        EXPECT_EQ(session->interactionMode(), c.expected);
    }
}

TEST(BoardSessionControllerTest, TemporaryAnnotatingReturnsToTheModeItCameFrom) {
    BoardSessionController controller(BoardSession::newBoard());
    // A new board is idle. Starting from pointer mode shows that the way back is the remembered
    // mode and not a fixed return to idle.
    controller.setPointerMode(true);

    controller.startTemporaryAnnotating();
    EXPECT_EQ(controller.session()->interactionMode(), InteractionMode::temporaryAnnotating);
    EXPECT_EQ(controller.session()->temporaryReturnMode(), InteractionMode::pointer);

    controller.finishTemporaryAnnotating();
    EXPECT_EQ(controller.session()->interactionMode(), InteractionMode::pointer);
    // The remembered mode is dropped once used, so it cannot steer a later finish.
    EXPECT_FALSE(controller.session()->temporaryReturnMode().has_value());

    // With the hotkey unavailable the start is turned down, and the same session comes back.
    BoardSessionController blocked(withAvailability(AvailabilityState::hotkeyUnavailable));
    const BoardSessionPtr start = blocked.session();
    EXPECT_EQ(blocked.startTemporaryAnnotating(), start);
}

TEST(BoardSessionControllerTest, FailedInteractionSuspendsUnlessAlreadyDegraded) {
    BoardSessionController controller(BoardSession::newBoard());
    // Taken before the board is hidden. The restore brings back this visibility but not this
    // availability, which was normal: the session ends up suspended until recoverToVisibleIdle is
    // called.
    const BoardState before = controller.session()->state();
    controller.setVisibility(false);

    controller.restoreAfterFailedInteraction(before);
    EXPECT_EQ(controller.session()->visibility(), BoardVisibility::visible);
    EXPECT_EQ(controller.session()->availability(), AvailabilityState::suspended);

    controller.recoverToVisibleIdle();
    EXPECT_EQ(controller.session()->availability(), AvailabilityState::normal);
}

TEST(BoardSessionControllerTest, ReplacePutsTheLoadedSessionInPlaceAsItIs) {
    BoardSessionController controller(BoardSession::newBoard());
    // Gives the controller an item and a snapshot of its own. The pointer check below then shows
    // that none of this is merged into the loaded session.
    controller.commit(makeStroke({sampleAt(1, 1)}));
    const BoardSessionPtr loaded =
        BoardSession::newBoard()->replaceItems(ItemList{makeText({0, 0}, "loaded", 24)});

    EXPECT_EQ(controller.replace(loaded), loaded);
    // A null session is ignored, and the one loaded before stays in place.
    EXPECT_EQ(controller.replace(nullptr), loaded);
}

}  // namespace
}  // namespace corvane
