/*
 * Runs pointer events through the board's input logic and checks which of them reach the drawing,
 * the session and the cursor. Session, draft and effects are real controllers; the page around
 * them is a set of callbacks that read the fixture's fields and write to heard_. Because the
 * fields are read when a callback runs, a test can switch mode, visibility or hold in the middle
 * of a gesture. The order of entries in heard_ is part of what is tested.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/BoardPointerInput.h"

namespace corvane {
namespace {

BoardPointerEvent mouseAt(double x, double y) {
    return {.pointerId = BoardPointerEvent::kMousePointer,
            .position = QPointF(x, y),
            .deviceKind = InputDeviceKind::mouse};
}

BoardPointerEvent penAt(double x, double y) {
    return {.pointerId = BoardPointerEvent::kPenPointer,
            .position = QPointF(x, y),
            .deviceKind = InputDeviceKind::pen,
            .pressure = 0.5};
}

// The pointer input over real drawing controllers, with a page that writes down what it is told.
class BoardPointerInputTest : public ::testing::Test {
  protected:
    BoardPointerInputTest()
        : sessions_(BoardSession::newBoard()),
          actions_(sessions_),
          input_(
              draft_, actions_, effects_,
              {.session = [this]() -> const BoardSessionPtr& { return sessions_.session(); },
               .toolStyle = [this]() -> const std::shared_ptr<const ToolStyle>& { return style_; },
               .holdPending = [this] { return holdPending_; },
               .showsPresentationEffects = [this] { return effectsShown_; },
               .commit =
                   [this](const BoardItemPtr& item) {
                       // The finished item goes into the session before the entry is written, so a
                       // test can count items as well as entries.
                       sessions_.commit(DrawingDraftController::committedSnapshot(item));
                       heard_.push_back("commit");
                       return false;
                   },
               .clearCommitPreview = [] {},
               .beginTextEdit = [](const std::shared_ptr<const TextAnnotationItem>&) {},
               .animate = [] {},
               .requestRebuild = [] {},
               .drawn = [this](const char* phase) { heard_.push_back(phase); },
               .cursorChanged = [this] { heard_.push_back("cursor"); },
               .now = [] { return instantFromEpochMicros(1'700'000'000'000'000); },
               .alive = [] { return true; }}) {}

    // Puts a changed copy in place of the current session; the session callback hands out the new
    // one from its next call on.
    void setMode(InteractionMode mode) {
        sessions_.replace(sessions_.session()->copyWith({.interactionMode = mode}));
    }
    void setVisibility(BoardVisibility visibility) {
        sessions_.replace(sessions_.session()->copyWith({.visibility = visibility}));
    }

    BoardSessionController sessions_;
    DrawingDraftController draft_;
    BoardEffectsController effects_;
    BoardAnnotationActions actions_;
    std::shared_ptr<const ToolStyle> style_ = ToolStyle::defaultStyle();
    bool holdPending_ = false;
    bool effectsShown_ = false;
    std::vector<std::string> heard_;
    // Declared last: it is built from the draft, actions and effects above it, and it is destroyed
    // before them and before the fields its callbacks use.
    BoardPointerInput input_;
};

// One gesture is one commit, and only the pointer that went down last is heard; the cursor
// layers are told only when what they show changes, and never of a pen.
TEST_F(BoardPointerInputTest, TheDrawingPointerAloneIsHeardAndTheCursorOnlyWhenItChanges) {
    input_.down(mouseAt(10, 10));
    input_.move(mouseAt(20, 20));
    // The mouse went down and is still the drawing pointer, so the pen's move and release leave no
    // entry and do not end the stroke.
    input_.move(penAt(30, 30));
    input_.up(penAt(30, 30));
    // The position is that of the last move, yet the cursor is told again: what changed is the
    // button.
    input_.up(mouseAt(20, 20));
    EXPECT_EQ(heard_, (std::vector<std::string>{"cursor", "down", "cursor", "move", "cursor",
                                                "commit", "up"}));
    EXPECT_EQ(sessions_.session()->items().size(), 1U);
    EXPECT_FALSE(input_.activePointer());

    heard_.clear();
    input_.hover(mouseAt(20, 20));
    input_.down(penAt(50, 50));
    input_.up(penAt(50, 50));
    EXPECT_EQ(heard_, (std::vector<std::string>{"down", "commit", "up"}))
        << "a hover where the cursor already is and a pen's gesture leave the cursor alone";
}

// Which pointer the presenter sees over the board, and whether a hover moves the drawn cursor,
// follow the board's state and the mouse button.
TEST_F(BoardPointerInputTest, TheDrawnCursorStandsInOnlyWhileTheBoardDrawsAndNoButtonIsDown) {
    struct Case {
        const char* name;
        InteractionMode mode;
        BoardVisibility visibility;
        bool effectsShown;
        bool pressed;
        // In each row exactly one of the drawn cursor and the platform pointer shows. Tracking is
        // a separate matter: with the button down, or in pointer mode with effects, hovers are
        // followed although the cursor is not drawn.
        bool drawnCursor;
        bool platformPointer;
        bool hoverTracked;
    };
    const Case cases[] = {
        {"drawing, hovering", InteractionMode::idle, BoardVisibility::visible, false, false, true,
         false, true},
        {"drawing, button down", InteractionMode::idle, BoardVisibility::visible, false, true,
         false, true, true},
        {"pointer mode", InteractionMode::pointer, BoardVisibility::visible, false, false, false,
         true, false},
        {"pointer mode with effects", InteractionMode::pointer, BoardVisibility::visible, true,
         false, false, true, true},
        {"hidden board", InteractionMode::idle, BoardVisibility::hidden, false, false, false, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effectsShown_ = false;
        // The board must draw again before the hover below, because a row may leave it hidden or
        // in pointer mode, where hovers are not followed. The position would then stay at (200,
        // 150) from an earlier row and look like a tracked hover.
        setMode(InteractionMode::idle);
        setVisibility(BoardVisibility::visible);
        input_.exit();
        input_.hover(mouseAt(100, 100));
        if (c.pressed) {
            // Pressed while the board still draws; the row's own mode and visibility come after.
            input_.down(mouseAt(100, 100));
        }
        setMode(c.mode);
        setVisibility(c.visibility);
        effectsShown_ = c.effectsShown;
        EXPECT_EQ(input_.showsDrawingCursor(), c.drawnCursor);
        EXPECT_EQ(input_.showsPlatformPointer(), c.platformPointer);
        input_.hover(mouseAt(200, 150));
        EXPECT_EQ(input_.cursorVisual().position == QPointF(200, 150), c.hoverTracked);
        // Lets go of the button, so the next row starts without one.
        input_.dropGesture();
    }
}

// A dropped gesture forgets the held events and the button, so the system pointer is back at
// once, and nothing that waited for the hold is replayed later.
TEST_F(BoardPointerInputTest, ADroppedGestureForgetsTheHeldEventsAndTheButton) {
    input_.hover(mouseAt(10, 10));
    input_.down(mouseAt(10, 10));
    holdPending_ = true;
    input_.move(mouseAt(20, 20));
    // While the hold is pending, the move and this release are put aside, so the stroke is neither
    // continued nor committed.
    input_.up(mouseAt(20, 20));
    ASSERT_EQ(input_.deferredEvents().size(), 2U);
    // The release is only waiting, so the button still counts as down.
    EXPECT_TRUE(input_.showsPlatformPointer());

    input_.dropGesture();
    holdPending_ = false;
    EXPECT_TRUE(input_.takeDeferredEvents().empty());
    EXPECT_FALSE(input_.activePointer());
    EXPECT_FALSE(draft_.item());
    // With no button down on a visible, drawing board, the drawn cursor takes over from the
    // platform pointer.
    EXPECT_FALSE(input_.showsPlatformPointer());
    // The press had begun a stroke, but dropping it leaves nothing on the board.
    EXPECT_TRUE(sessions_.session()->items().empty());
}

}  // namespace
}  // namespace corvane
