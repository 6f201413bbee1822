/*
 * Checks how sessionAfterLoad() merges the running session with one read from a file. Items, undo
 * history, background and tool come from the file; visibility, interaction mode, availability and
 * the temporary return mode stay those of the running session. The inputs are built with
 * copyWith(), and the merged result is compared field by field with the side each value must come
 * from.
 */
#include "app/controllers/SessionLoadRule.h"

#include <gtest/gtest.h>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::makeStroke;
using testing::sampleAt;

// Visible, idle and normal are spelled out so that the rows with a hidden, suspended or
// pointer-mode session differ from the file, and a value taken from the wrong side shows.
BoardSessionPtr savedBoard() {
    return BoardSession::newBoard()
        ->replaceItems(ItemList{makeStroke({sampleAt(1, 1), sampleAt(2, 2)})})
        ->copyWith({.visibility = BoardVisibility::visible,
                    .interactionMode = InteractionMode::idle,
                    .availability = AvailabilityState::normal,
                    .backgroundMode = BoardBackgroundMode::blackboard,
                    .currentTool = ToolKind::highlighter});
}

TEST(SessionLoadRuleTest, TheFileBringsTheBoardAndTheHostStateStays) {
    struct Case {
        const char* what;
        BoardSessionChanges current;
    };
    // In the last row the mode and its return mode belong together: the board is held in
    // temporaryAnnotating and must still know to go back to pointer after the load.
    const Case cases[] = {
        {"shown and drawing", {}},
        {"passing clicks through", {.interactionMode = InteractionMode::pointer}},
        {"hidden and suspended",
         {.visibility = BoardVisibility::hidden, .availability = AvailabilityState::suspended}},
        {"held, returning to pointer mode",
         {.interactionMode = InteractionMode::temporaryAnnotating,
          .temporaryReturnMode = InteractionMode::pointer}},
    };
    const BoardSessionPtr loaded = savedBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoardSessionPtr current = BoardSession::newBoard()->copyWith(c.current);
        const BoardSessionPtr result = sessionAfterLoad(*current, *loaded);

        EXPECT_EQ(result->itemList(), loaded->itemList());
        EXPECT_EQ(result->undoSnapshots().size(), loaded->undoSnapshots().size());
        EXPECT_EQ(result->backgroundMode(), BoardBackgroundMode::blackboard);
        EXPECT_EQ(result->currentTool(), ToolKind::highlighter);
        EXPECT_EQ(result->visibility(), current->visibility());
        EXPECT_EQ(result->interactionMode(), current->interactionMode());
        EXPECT_EQ(result->availability(), current->availability());
        EXPECT_EQ(result->temporaryReturnMode(), current->temporaryReturnMode());
    }
}

// The file was stored while held, with pointer as the return mode, but the running board is idle.
// The result takes the idle mode, so the file's return mode must not slip in beside it.
TEST(SessionLoadRuleTest, AReturnModeStoredInTheFileIsDroppedWhenTheBoardIsNotHeld) {
    const BoardSessionPtr loaded =
        savedBoard()->copyWith({.interactionMode = InteractionMode::temporaryAnnotating,
                                .temporaryReturnMode = InteractionMode::pointer});
    const BoardSessionPtr result = sessionAfterLoad(*BoardSession::newBoard(), *loaded);
    EXPECT_EQ(result->interactionMode(), InteractionMode::idle);
    EXPECT_FALSE(result->temporaryReturnMode());
}

}  // namespace
}  // namespace corvane
