/*
 * Exercises the immutable board session: each operation hands back a session pointer, and the
 * tests compare pointers to tell a real change from a no-op. A helper feeds items through the
 * append path, so a board holding N items also carries N undo snapshots, and the history tests
 * build on that. Undo and redo move complete item lists between two stacks, while replacing items,
 * copying with changes and rescaling derive new sessions from old ones. Rescaling also reports
 * errors, so its tests look at both the returned session and the error.
 */
#include "board/BoardSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/BoardCommand.h"
#include "board/BoardStateTransitions.h"
#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::makeMarker;
using testing::makeStroke;
using testing::sampleAt;

// Appends one at a time rather than setting a list, so the history grows along with the items: {a,
// b} leaves the undo snapshots [] and [a] below the current [a, b].
BoardSessionPtr withItems(std::initializer_list<BoardItemPtr> items) {
    BoardSessionPtr session = BoardSession::newBoard();
    for (const BoardItemPtr& item : items) {
        session = appendBoardItem(session, item);
    }
    return session;
}

TEST(BoardSessionTest, NewBoardIsVisibleIdleNormalTransparentPenAndEmpty) {
    const BoardSessionPtr board = BoardSession::newBoard();
    EXPECT_EQ(board->visibility(), BoardVisibility::visible);
    EXPECT_EQ(board->interactionMode(), InteractionMode::idle);
    EXPECT_EQ(board->availability(), AvailabilityState::normal);
    EXPECT_EQ(board->backgroundMode(), BoardBackgroundMode::transparent);
    EXPECT_EQ(board->currentTool(), ToolKind::pen);
    EXPECT_TRUE(board->items().empty());
    EXPECT_FALSE(board->canUndo());
    EXPECT_FALSE(board->canRedo());
    EXPECT_FALSE(board->temporaryReturnMode());
}

TEST(BoardSessionTest, AddUndoRedoMoveWholeItemListsBetweenTheStacks) {
    const auto stroke = makeStroke({sampleAt(1, 1)});
    const BoardSessionPtr added = withItems({stroke});
    ASSERT_EQ(added->items().size(), 1U);
    ASSERT_EQ(added->undoSnapshots().size(), 1U);
    // The snapshot holds the list as it was before the append, which for the first item is the
    // empty list.
    EXPECT_TRUE(added->undoSnapshots().top()->empty());

    const BoardSessionPtr undone = added->undo();
    EXPECT_TRUE(undone->items().empty());
    EXPECT_FALSE(undone->canUndo());
    ASSERT_EQ(undone->redoSnapshots().size(), 1U);
    // The undone list moves to the redo stack with its original item object, so redo can bring
    // back the same stroke and not an equal copy.
    EXPECT_EQ(undone->redoSnapshots().top()->front(), stroke);

    const BoardSessionPtr redone = undone->redo();
    ASSERT_EQ(redone->items().size(), 1U);
    EXPECT_EQ(redone->items().front(), stroke);
    EXPECT_TRUE(redone->canUndo());
    EXPECT_FALSE(redone->canRedo());
}

TEST(BoardSessionTest, UndoAndRedoWithoutSnapshotsReturnTheSameSession) {
    // With both stacks empty there is nothing to move, and getting the same pointer back lets a
    // caller detect that nothing happened.
    const BoardSessionPtr board = BoardSession::newBoard();
    EXPECT_EQ(board->undo(), board);
    EXPECT_EQ(board->redo(), board);
}

TEST(BoardSessionTest, UndoAndRedoChangeOnlyItemsAndHistory) {
    // Pointer mode has to be entered before annotating starts, because the mode active at that
    // moment becomes the return mode. Starting from idle would leave idle there, and the check for
    // pointer below would fail.
    const BoardSessionPtr annotating = BoardStateTransitions::startTemporaryAnnotating(
        BoardStateTransitions::enterPointerMode(withItems({makeMarker({0, 0}, 4)})));
    // These values differ from a new board's transparent background and pen, so an undo that
    // rebuilt the session from defaults would be noticed.
    const BoardSessionPtr styled = annotating->copyWith(
        {.backgroundMode = BoardBackgroundMode::blackboard, .currentTool = ToolKind::laser});
    for (const BoardSessionPtr& after : {styled->undo(), styled->undo()->redo()}) {
        EXPECT_EQ(after->temporaryReturnMode(), InteractionMode::pointer);
        EXPECT_EQ(after->interactionMode(), InteractionMode::temporaryAnnotating);
        EXPECT_EQ(after->backgroundMode(), BoardBackgroundMode::blackboard);
        EXPECT_EQ(after->currentTool(), ToolKind::laser);
    }
}

TEST(BoardSessionTest, ReplaceItemsComparesItemIdentityInOrder) {
    const auto a = makeMarker({0, 0}, 4, 2, 1, "a");
    const auto b = makeMarker({9, 9}, 4, 2, 2, "b");
    const BoardSessionPtr session = withItems({a, b});

    // The session's own list, a separate list value and a separate shared list all hold a and b in
    // the same order, so none of them counts as a change or adds an undo step.
    EXPECT_EQ(session->replaceItems(session->itemList()), session);
    EXPECT_EQ(session->replaceItems(ItemList{a, b}), session);
    EXPECT_EQ(session->replaceItems(makeItemList({a, b})), session);

    // The same two objects in another order do count as a change, which costs exactly one undo
    // snapshot holding the previous list.
    const BoardSessionPtr reordered = session->replaceItems(ItemList{b, a});
    EXPECT_NE(reordered, session);
    EXPECT_EQ(reordered->undoSnapshots().size(), session->undoSnapshots().size() + 1);
    EXPECT_EQ(reordered->undoSnapshots().top(), session->itemList());
}

TEST(BoardSessionTest, CopyWithRemovesTheReturnModeOnlyThroughTheFlag) {
    const BoardSessionPtr remembering =
        BoardSession::newBoard()->copyWith({.temporaryReturnMode = InteractionMode::pointer});
    // An absent field means "keep", so an empty change set cannot express removal. That is why
    // clearing needs its own flag.
    EXPECT_EQ(remembering->copyWith({})->temporaryReturnMode(), InteractionMode::pointer);
    EXPECT_EQ(remembering->copyWith({.temporaryReturnMode = InteractionMode::idle})
                  ->temporaryReturnMode(),
              InteractionMode::idle);
    // When a value and the clear flag are both given, the flag wins and the return mode ends up
    // empty.
    EXPECT_FALSE(remembering
                     ->copyWith({.temporaryReturnMode = InteractionMode::idle,
                                 .clearTemporaryReturnMode = true})
                     ->temporaryReturnMode());
    // Unlike undo or replaceItems, copyWith makes a new session even when no field changes, so its
    // result cannot be used to detect a no-op.
    EXPECT_NE(remembering->copyWith({}), remembering);
}

TEST(BoardSessionTest, RescaleRejectsFactorsThatAreNotPositiveAndFinite) {
    const BoardSessionPtr session = withItems({makeMarker({1, 1}, 4)});
    for (const double factor :
         {0.0, -0.0, -2.0, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(factor);
        const BoardRescaleResult result = session->rescaleCoordinates(factor);
        // Stops here if the rescale succeeded, since the lines below dereference the error.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.session, session);
        EXPECT_EQ(result.error->argumentName, "factor");
        EXPECT_EQ(result.error->message, "Must be positive and finite");
        // NaN never compares equal to itself, so the rejected value needs a separate check for
        // that case. Negative zero passes the plain comparison because it equals 0.0.
        EXPECT_TRUE(result.error->invalidValue == factor ||
                    (std::isnan(factor) && std::isnan(result.error->invalidValue)));
    }
}

TEST(BoardSessionTest, RescaleByOneReturnsTheSameSession) {
    const BoardSessionPtr session = withItems({makeMarker({1, 1}, 4)});
    // A factor of exactly 1.0 is valid but changes no coordinate, so the result is a success that
    // carries the original pointer.
    const BoardRescaleResult result = session->rescaleCoordinates(1.0);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.session, session);
}

TEST(BoardSessionTest, RescaleScalesEachItemOnceAndSharesTheCopyWithTheSnapshots) {
    const auto a = makeMarker({10, 10}, 4, 2, 1, "a");
    const auto b = makeMarker({20, 20}, 4, 2, 2, "b");
    const auto c = makeMarker({30, 30}, 4, 2, 3, "c");
    // Items [a, b]; undo snapshots [], [a]; redo snapshot [a, b, c].
    const BoardSessionPtr session = withItems({a, b, c})->undo();
    const BoardSessionPtr scaled = session->rescaleCoordinates(2.0).session;

    ASSERT_NE(scaled, session);
    EXPECT_EQ(scaled->canUndo(), session->canUndo());
    EXPECT_EQ(scaled->canRedo(), session->canRedo());
    ASSERT_EQ(scaled->undoSnapshots().size(), 2U);
    ASSERT_EQ(scaled->redoSnapshots().size(), 1U);

    const BoardItemPtr scaledA = scaled->items()[0];
    // Scaling makes a new item and leaves the old one alone: a's centre goes from 10 to 20 in the
    // copy only.
    EXPECT_NE(scaledA, a);
    EXPECT_EQ(scaledA->asNumberedMarker()->center().x(), 20.0);
    // Marker a occurs in the current list, an undo snapshot and the redo snapshot. All three must
    // point to one scaled copy, because lists are compared by item identity and separate copies
    // would make an unchanged item look replaced.
    EXPECT_EQ(scaled->undoSnapshots().top()->at(0), scaledA);
    const ItemList& redo = *scaled->redoSnapshots().top();
    EXPECT_EQ(redo[0], scaledA);
    EXPECT_EQ(redo[1], scaled->items()[1]);
    // Marker c survives only in the redo snapshot and still has to be scaled, from 30 to 60, or a
    // later redo would bring it back at the old scale.
    EXPECT_EQ(redo[2]->asNumberedMarker()->center().y(), 60.0);
    // The vector runs from oldest to newest, so its front is the empty list from before the first
    // append.
    EXPECT_TRUE(scaled->undoSnapshots().toVector().front()->empty());

    // The unscaled session is untouched.
    EXPECT_EQ(session->items()[0], a);
    EXPECT_EQ(a->asNumberedMarker()->center().x(), 10.0);
}

TEST(BoardSessionTest, RescaleKeepsStateBackgroundToolAndReturnMode) {
    const BoardSessionPtr session = BoardStateTransitions::startTemporaryAnnotating(
        withItems({makeMarker({1, 1}, 4)})
            ->copyWith({.backgroundMode = BoardBackgroundMode::whiteboard}));
    const BoardSessionPtr scaled = session->rescaleCoordinates(0.5).session;
    EXPECT_EQ(scaled->interactionMode(), InteractionMode::temporaryAnnotating);
    // Annotating began from idle, so the return mode is present and holds idle, which is different
    // from having none.
    EXPECT_EQ(scaled->temporaryReturnMode(), InteractionMode::idle);
    EXPECT_EQ(scaled->backgroundMode(), BoardBackgroundMode::whiteboard);
    EXPECT_EQ(scaled->currentTool(), ToolKind::pen);
}

}  // namespace
}  // namespace corvane
