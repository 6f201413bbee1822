/*
 * Checks the commands that turn one board session into the next. Sessions and items are compared
 * by pointer: getting the same session back means nothing changed, while a content change gives a
 * new session with one more undo snapshot and an empty redo stack. Expiry of fading ink is the
 * exception, as it changes the items but leaves both stacks alone. The tests start from the
 * fixture's board and compare each result with it, which works because applying a command leaves
 * the old session as it was.
 */
#include "board/BoardCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "board/TestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::at;
using testing::makeMarker;
using testing::makeStroke;
using testing::makeText;
using testing::sampleAt;

constexpr Duration kLifetime = 3s;

// A board with a text, a fading stroke and a marker, and one undone step on the redo stack, so
// that every command can show whether it takes a snapshot and whether it empties the redo stack.
class BoardCommandTest : public ::testing::Test {
  protected:
    // Members are initialized before this body runs, so the items declared further down can be
    // used here.
    BoardCommandTest() {
        BoardSessionPtr session = BoardSession::newBoard();
        // The order fixes the indexes used by the tests: text 0, fading stroke 1, marker 2.
        for (const BoardItemPtr& item : ItemList{text_, fadingStroke_, marker_, undone_}) {
            session = appendBoardItem(session, item);
        }
        // Takes the fourth item off again, so board_ holds three items and has a step to redo.
        board_ = session->undo();
    }

    std::shared_ptr<const TextAnnotationItem> text_ = makeText({0, 0}, "hello", 20, "t1");
    // Both samples carry the time at(0), which makes the age of the stroke easy to set. It ends at
    // x 510, where the marker's circle of radius 10 around x 520 begins, so one eraser touch can
    // reach both.
    std::shared_ptr<const StrokeItem> fadingStroke_ = makeStroke(
        {sampleAt(500, 500, at(0)), sampleAt(510, 500, at(0))}, 4.0, ToolKind::fadingPen, "fading");
    std::shared_ptr<const NumberedMarkerItem> marker_ = makeMarker({520, 500}, 10, 2, 1, "marker");
    BoardItemPtr undone_ = makeMarker({900, 900}, 10, 2, 2, "undone");
    BoardSessionPtr board_;
};

TEST_F(BoardCommandTest, EachContentChangeTakesOneSnapshotAndNoOpsReturnTheSameSession) {
    // The value noSnapshot is not a no-op: the items differ, but the history does not.
    enum class Outcome { sameSession, oneSnapshot, noSnapshot };
    struct Case {
        const char* name;
        std::function<BoardSessionPtr(const BoardSessionPtr&)> apply;
        Outcome outcome;
        std::size_t itemsAfter;
    };
    // The commands have different types, so a generic lambda wraps them into one function type. It
    // captures by value because the command passed in is a temporary that is gone when the case
    // runs.
    const auto run = [](auto command) {
        return [command](const BoardSessionPtr& s) { return command.apply(s); };
    };
    // Counts start from the three items of board_. The eraser at (515, 500) with radius 4 is 5
    // away from the stroke's end, within 4 + 2, and 5 away from the marker's centre, within 4 + 1
    // + 10, so both go and the text remains. A stroke expires when its age exceeds the lifetime:
    // at exactly 3 s it stays, one microsecond later it is gone.
    const Case cases[] = {
        {"add stroke", run(AddStrokeCommand(makeStroke({sampleAt(1, 1)}))), Outcome::oneSnapshot,
         4},
        {"add shape", run(AddShapeCommand(testing::makeShape(ShapeKind::line, {0, 0}, {1, 1}))),
         Outcome::oneSnapshot, 4},
        {"add text", run(AddTextAnnotationCommand(makeText({1, 1}, "x", 12))), Outcome::oneSnapshot,
         4},
        {"add marker", run(AddNumberedMarkerCommand(makeMarker({1, 1}, 5))), Outcome::oneSnapshot,
         4},
        {"add nothing", run(AddStrokeCommand(nullptr)), Outcome::sameSession, 3},
        {"text changed", run(UpdateTextAnnotationCommand("t1", "bye")), Outcome::oneSnapshot, 3},
        {"text unchanged", run(UpdateTextAnnotationCommand("t1", "hello")), Outcome::sameSession,
         3},
        {"text of an unknown id", run(UpdateTextAnnotationCommand("nope", "bye")),
         Outcome::sameSession, 3},
        {"text id of a marker", run(UpdateTextAnnotationCommand("marker", "bye")),
         Outcome::sameSession, 3},
        {"clear", [](const BoardSessionPtr& s) { return ClearBoardCommand::instance()->apply(s); },
         Outcome::oneSnapshot, 0},
        {"erase two items at once", run(EraseAtCommand({515, 500}, 4)), Outcome::oneSnapshot, 1},
        {"erase nothing", run(EraseAtCommand({300, 300}, 4)), Outcome::sameSession, 3},
        {"expire a fading stroke", run(ExpireFadingInkCommand(at(0) + kLifetime + 1us, kLifetime)),
         Outcome::noSnapshot, 2},
        {"expire at the exact lifetime", run(ExpireFadingInkCommand(at(0) + kLifetime, kLifetime)),
         Outcome::sameSession, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardSessionPtr after = c.apply(board_);
        EXPECT_EQ(after->items().size(), c.itemsAfter);
        switch (c.outcome) {
            case Outcome::sameSession:
                EXPECT_EQ(after, board_);
                break;
            case Outcome::oneSnapshot:
                EXPECT_NE(after, board_);
                EXPECT_EQ(after->undoSnapshots().size(), board_->undoSnapshots().size() + 1);
                // The new snapshot is the item list from before the command, which is what undo
                // has to bring back.
                EXPECT_EQ(after->undoSnapshots().top(), board_->itemList());
                // This means something only because board_ starts with a step to redo.
                EXPECT_FALSE(after->canRedo());
                break;
            case Outcome::noSnapshot:
                EXPECT_NE(after, board_);
                // Comparing the stacks themselves is stricter than comparing sizes, which would
                // miss a replaced entry.
                EXPECT_TRUE(after->undoSnapshots().isSameStack(board_->undoSnapshots()));
                EXPECT_TRUE(after->redoSnapshots().isSameStack(board_->redoSnapshots()));
                break;
        }
    }
}

TEST_F(BoardCommandTest, UndoAfterClearBringsBackTheSameItemObjects) {
    const BoardSessionPtr cleared = ClearBoardCommand::instance()->apply(board_);
    const BoardSessionPtr restored = cleared->undo();
    // The elements are shared pointers and compare by address, so equal copies would not pass.
    EXPECT_EQ(restored->items(), board_->items());
    EXPECT_EQ(restored->items()[0], text_);
}

TEST_F(BoardCommandTest, ClearOnAnEmptyBoardLeavesTheEarlierStepToUndo) {
    const BoardSessionPtr empty = ClearBoardCommand::instance()->apply(board_);
    // A second snapshot here would hold the empty board, and the first undo would then seem to do
    // nothing.
    EXPECT_EQ(ClearBoardCommand::instance()->apply(empty), empty);
    EXPECT_EQ(empty->undo()->items(), board_->items());
}

TEST_F(BoardCommandTest, TextUpdateReplacesEveryAnnotationWithTheIdInOneStep) {
    // Shares the id t1 but already has the text that the update sets, so two items match and one
    // changes.
    const auto twin = makeText({50, 50}, "other", 12, "t1");
    const BoardSessionPtr withTwin = AddTextAnnotationCommand(twin).apply(board_);

    const BoardSessionPtr updated = UpdateTextAnnotationCommand("t1", "other").apply(withTwin);
    EXPECT_EQ(updated->undoSnapshots().size(), withTwin->undoSnapshots().size() + 1);
    const auto* first = updated->items()[0]->asTextAnnotation();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(updated->items()[0], text_);
    EXPECT_EQ(first->text(), "other");
    EXPECT_EQ(first->id(), "t1");
    EXPECT_EQ(first->style(), text_->style());
    EXPECT_EQ(first->fontSize(), 20.0);
    EXPECT_EQ(first->anchor().x(), 0.0);
    // The twin already had the text, so it stays the same object, as do the other items.
    EXPECT_EQ(updated->items()[3], twin);
    EXPECT_EQ(updated->items()[1], fadingStroke_);
}

TEST_F(BoardCommandTest, ExpiryLeavesExpiredStrokesInTheHistoryForUndoToBringBack) {
    const BoardSessionPtr added = AddStrokeCommand(makeStroke({sampleAt(0, 0)})).apply(board_);
    // One microsecond past the lifetime of the fixture's fading stroke.
    const ExpireFadingInkCommand expire(at(0) + kLifetime + 1us, kLifetime);

    const BoardSessionPtr expired = expire.apply(added);
    EXPECT_EQ(expired->items().size(), 3U);
    EXPECT_EQ(expired->canUndo(), added->canUndo());
    EXPECT_EQ(expired->canRedo(), added->canRedo());

    // The snapshot taken by the add still holds the fading stroke, so undo returns it at index 1.
    // Expiry must therefore run again after an undo, and it then leaves two items.
    const BoardSessionPtr undone = expired->undo();
    EXPECT_EQ(undone->items()[1], fadingStroke_);
    EXPECT_EQ(expire.apply(undone)->items().size(), 2U);
}

TEST_F(BoardCommandTest, ExpiryRemovesOnlyFadingPenStrokes) {
    const auto oldPenStroke = makeStroke({sampleAt(0, 0, at(0))}, 4.0, ToolKind::pen, "pen");
    const BoardSessionPtr session = AddStrokeCommand(oldPenStroke).apply(board_);
    // After an hour both strokes are far past the lifetime, so only the tool can decide which one
    // goes.
    const BoardSessionPtr expired = ExpireFadingInkCommand(at(0) + 1h, kLifetime).apply(session);
    ASSERT_EQ(expired->items().size(), 3U);
    EXPECT_EQ(expired->items().back(), oldPenStroke);
}

TEST_F(BoardCommandTest, ItemsWithEqualFieldsAreStillDifferentItems) {
    // Built with the same arguments as text_. If the session compared items by their fields, it
    // could take this list as unchanged and return itself.
    const auto copyOfText = makeText({0, 0}, "hello", 20, "t1");
    std::vector<BoardItemPtr> items(board_->items().begin(), board_->items().end());
    items[0] = copyOfText;
    EXPECT_NE(board_->replaceItems(items), board_);
}

}  // namespace
}  // namespace corvane
