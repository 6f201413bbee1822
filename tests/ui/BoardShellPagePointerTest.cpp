/*
 * Feeds pointer events into the page and checks what they leave in the session, the undo history
 * and the on-screen effects. SetUp starts a page before each test body. A complete gesture goes
 * through drag, while tests about the order of events call the single handlePointer methods and
 * then settle() before reading state that may arrive later. Results are read from session() for
 * items and undo snapshots, and from page_ for the draft, the active pointer, the drawn cursor and
 * the effects.
 */
#include <gtest/gtest.h>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;

class BoardShellPagePointerTest : public BoardShellPageFixture {
  protected:
    void SetUp() override { startPage(); }
};

TEST_F(BoardShellPagePointerTest, PenStrokeIsOneUndoableItem) {
    // Five positions with (110, 105) given twice in a row, so four samples are expected: (100,
    // 100), (110, 105), (120, 110) and (130, 120).
    drag({{100, 100}, {110, 105}, {110, 105}, {120, 110}, {130, 120}});
    ASSERT_EQ(session().items().size(), 1U);
    const StrokeItem* stroke = session().items().front()->asStroke();
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->id(), "stroke-1");
    EXPECT_EQ(stroke->samples().size(), 4U) << "a repeated position adds no sample";
    EXPECT_EQ(session().undoSnapshots().size(), 1U);
    // A finished gesture must leave neither a draft nor an owning pointer behind, or the next
    // press would meet the old one.
    EXPECT_FALSE(page_->draftItem());
    EXPECT_FALSE(page_->activePointer().has_value());
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST_F(BoardShellPagePointerTest, EachToolGivesItsItem) {
    struct Case {
        ToolKind tool;
        BoardItemKind kind;
        const char* id;
    };
    // The number in an id runs on across all kinds of item: after stroke-2 the first shape is
    // shape-3, not shape-1. The row order is therefore part of the expectation, and a row put in
    // the middle shifts every id after it.
    const std::vector<Case> cases = {
        {ToolKind::highlighter, BoardItemKind::stroke, "stroke-1"},
        {ToolKind::fadingPen, BoardItemKind::stroke, "stroke-2"},
        {ToolKind::line, BoardItemKind::shape, "shape-3"},
        {ToolKind::arrow, BoardItemKind::shape, "shape-4"},
        {ToolKind::rectangle, BoardItemKind::shape, "shape-5"},
        {ToolKind::ellipse, BoardItemKind::shape, "shape-6"},
        {ToolKind::text, BoardItemKind::textAnnotation, "text-7"},
        {ToolKind::numberedMarker, BoardItemKind::numberedMarker, "marker-8"},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toolKindName(c.tool)));
        page_->selectTool(c.tool);
        drag({{200, 200}, {260, 230}, {300, 260}});
        // The count goes up inside the assertion, which evaluates its arguments once, so the undo
        // check further down already compares with the new value.
        ASSERT_EQ(session().items().size(), ++expected);
        const BoardItem& item = *session().items().back();
        EXPECT_EQ(item.kind(), c.kind);
        EXPECT_EQ(item.id(), c.id);
        EXPECT_EQ(item.tool(), c.tool);
        EXPECT_EQ(session().undoSnapshots().size(), expected) << "one undo step per gesture";
        // Only the four shape rows get in here; for the other kinds asShape gives null. The middle
        // position (260, 230) must leave no trace in the end point.
        if (const ShapeItem* shape = item.asShape()) {
            EXPECT_DOUBLE_EQ(shape->start().x(), 200);
            EXPECT_DOUBLE_EQ(shape->end().x(), 300) << "the end is where the pointer went up";
            EXPECT_DOUBLE_EQ(shape->end().y(), 260);
        }
    }
}

TEST_F(BoardShellPagePointerTest, EraserAndLaserLeaveNoItemOfTheirOwn) {
    drag({{100, 100}, {200, 100}});
    ASSERT_EQ(session().items().size(), 1U);
    page_->selectTool(ToolKind::eraser);
    // The stroke runs from x 100 to 200 at y 100. The eraser goes down well away from it at (400,
    // 400) and meets it only at (150, 100), so the hit has to come from the movement and not from
    // the press.
    drag({{400, 400}, {150, 100}});
    EXPECT_TRUE(session().items().empty());
    // One step for drawing the stroke and one for erasing it.
    EXPECT_EQ(session().undoSnapshots().size(), 2U);

    page_->selectTool(ToolKind::laser);
    drag({{10, 10}, {20, 20}, {30, 30}});
    drag({{50, 50}, {60, 60}});
    EXPECT_TRUE(session().items().empty());
    const auto& points = page_->effects().laserTrail()->points();
    // Three points from the first gesture and two from the second lie in one list; only their
    // stroke ids tell the gestures apart.
    ASSERT_EQ(points.size(), 5U);
    EXPECT_NE(points.front().strokeId(), points.back().strokeId())
        << "a new laser gesture starts a separate trail";
    EXPECT_TRUE(page_->effectTimerRunning());
}

TEST_F(BoardShellPagePointerTest, CancelDropsTheStrokeAndASecondDownCommitsTheFirst) {
    page_->handlePointerDown(mouseAt(10, 10));
    page_->handlePointerMove(mouseAt(20, 20));
    page_->handlePointerCancel(mouseAt(20, 20));
    settle();
    EXPECT_TRUE(session().items().empty());
    // A cancelled stroke must not leave an undo step either, or an undo would appear to do
    // nothing.
    EXPECT_TRUE(session().undoSnapshots().empty());

    page_->handlePointerDown(mouseAt(10, 10));
    page_->handlePointerMove(mouseAt(20, 20));
    // The pen goes down while the mouse stroke is still open. That press alone commits the mouse
    // stroke, so the count is read at once, with no mouse release before it.
    page_->handlePointerDown(penAt(300, 300, 0.5));
    ASSERT_EQ(session().items().size(), 1U) << "the unfinished stroke is kept";
    EXPECT_EQ(page_->activePointer(), BoardPointerEvent::kPenPointer);
    // Moves and ups of the pointer that no longer draws change nothing.
    page_->handlePointerMove(mouseAt(40, 40));
    page_->handlePointerUp(mouseAt(40, 40));
    EXPECT_EQ(session().items().size(), 1U);
    // Move and release share one position, so the pen stroke has just two samples: the press at
    // 0.5 and this one.
    page_->handlePointerMove(penAt(310, 305, 3.5));
    page_->handlePointerUp(penAt(310, 305, 3.5));
    settle();
    ASSERT_EQ(session().items().size(), 2U);
    const StrokeItem* pen = session().items().back()->asStroke();
    ASSERT_NE(pen, nullptr);
    ASSERT_EQ(pen->samples().size(), 2U);
    EXPECT_DOUBLE_EQ(pen->samples()[0].pressure(), 0.5);
    EXPECT_DOUBLE_EQ(pen->samples()[1].pressure(), 2.0) << "pen pressure is held to 0..2";
    EXPECT_TRUE(pen->samples()[1].pressureAvailable());
    EXPECT_EQ(pen->samples()[1].deviceKind(), InputDeviceKind::pen);
    // The mouse stroke was committed first, so it is at the front. A mouse reports no pressure,
    // and its samples carry 1.0 with the flag off.
    const StrokeItem* mouse = session().items().front()->asStroke();
    EXPECT_FALSE(mouse->samples()[0].pressureAvailable());
    EXPECT_DOUBLE_EQ(mouse->samples()[0].pressure(), 1.0);
}

TEST_F(BoardShellPagePointerTest, ClicksInPointerModeOnlyHighlight) {
    page_->togglePointerMode();
    settle();
    // Stops here if the mode did not change, since the click below would then draw instead of
    // highlight.
    ASSERT_EQ(session().interactionMode(), InteractionMode::pointer);
    page_->handlePointerDown(mouseAt(50, 60));
    page_->handlePointerUp(mouseAt(50, 60));
    settle();
    EXPECT_TRUE(session().items().empty());
    EXPECT_EQ(page_->effects().effectState()->clickHighlights().size(), 1U);
    EXPECT_TRUE(page_->effectTimerRunning());
    // The highlight fades; the timer stops once nothing animates.
    advance(std::chrono::milliseconds(800));
    EXPECT_TRUE(page_->effects().effectState()->clickHighlights().empty());
    EXPECT_FALSE(page_->effectTimerRunning());
}

TEST_F(BoardShellPagePointerTest, DrawnCursorStandsInForThePointerWhileDrawing) {
    page_->handleCursorHover(mouseAt(300, 200));
    // The extra parentheses keep the macro from splitting the braced initialiser at its commas.
    EXPECT_EQ(
        page_->cursorVisual(),
        (CursorVisualSnapshot{.position = QPointF(300, 200), .inside = true, .pressed = false}));
    page_->handlePointerDown(mouseAt(300, 200));
    EXPECT_TRUE(page_->cursorVisual().pressed);
    page_->handlePointerUp(mouseAt(300, 200));
    EXPECT_FALSE(page_->cursorVisual().pressed);
    // Touch and pen never move the drawn cursor.
    page_->handlePointerDown(
        {.pointerId = 1001, .position = QPointF(5, 5), .deviceKind = InputDeviceKind::touch});
    EXPECT_EQ(page_->cursorVisual().position, QPointF(300, 200));
    page_->handleCursorExit();
    EXPECT_FALSE(page_->cursorVisual().inside);
    // Leaving clears only the inside flag; the last mouse position is kept.
    EXPECT_EQ(page_->cursorVisual().position, QPointF(300, 200));
}

}  // namespace
}  // namespace corvane
