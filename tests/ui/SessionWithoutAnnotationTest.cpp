/*
 * Checks a session filter that hides the text annotation being edited and keeps its last answer.
 * When there is something to leave out, of() returns a new session without that item; otherwise it
 * returns the given board itself.
 */
#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "ui/SessionWithoutAnnotation.h"

namespace corvane {
namespace {

using testing::makeStroke;
using testing::makeText;
using testing::sampleAt;

BoardSessionPtr boardOf(ItemList items) {
    return BoardSession::newBoard()->copyWith({.items = makeItemList(std::move(items))});
}

TEST(SessionWithoutAnnotationTest, LeavesOutOnlyTheEditedAnnotationAndKeepsItsAnswer) {
    const BoardItemPtr stroke = makeStroke({sampleAt(1, 1)}, 4.0, ToolKind::pen, "a");
    const BoardItemPtr edited = makeText({10, 10}, "hello", 16, "b");
    const BoardItemPtr other = makeText({20, 20}, "world", 16, "c");
    const BoardSessionPtr board = boardOf({stroke, edited, other});
    SessionWithoutAnnotation surface;

    const BoardSessionPtr shown = surface.of(board, "b");
    ASSERT_EQ(shown->items().size(), 2U);
    // The remaining items are the same objects in their old order, not copies.
    EXPECT_EQ(shown->items()[0], stroke);
    EXPECT_EQ(shown->items()[1], other);
    EXPECT_EQ(surface.of(board, "b"), shown) << "the same board and annotation: the same session";

    EXPECT_EQ(surface.of(board, std::nullopt), board) << "nothing edited";
    EXPECT_EQ(surface.of(board, "a"), board) << "a stroke is never left out";
    EXPECT_EQ(surface.of(board, "gone"), board) << "an annotation no longer on the board";

    // The edited id is still "b", so only the different board can cause the new filtering. An
    // answer kept by id alone would bring the stroke back.
    const BoardSessionPtr changed = boardOf({edited, other});
    const BoardSessionPtr again = surface.of(changed, "b");
    ASSERT_EQ(again->items().size(), 1U);
    EXPECT_EQ(again->items()[0], other) << "a changed board is filtered anew";
}

}  // namespace
}  // namespace corvane
