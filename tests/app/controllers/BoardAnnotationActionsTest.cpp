/*
 * Checks how annotation actions number, create and erase items on a board session. Each test
 * builds a controller around a session, puts the actions on top of it, and then reads the effect
 * back from the session's items and undo snapshots. Two separate counts are at play: one for item
 * ids, shared by all prefixes, and one for the numbers shown by markers.
 */
#include "app/controllers/BoardAnnotationActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::at;
using testing::makeMarker;
using testing::makeStroke;
using testing::sampleAt;
using testing::styleWithThickness;

TEST(BoardAnnotationActionsTest, OneCounterServesEveryPrefixFromOne) {
    BoardSessionController session(BoardSession::newBoard());
    BoardAnnotationActions actions(session);

    EXPECT_EQ(actions.nextItemId("stroke"), "stroke-1");
    EXPECT_EQ(actions.nextItemId("shape"), "shape-2");
    EXPECT_EQ(actions.nextItemId("laser"), "laser-3");
}

TEST(BoardAnnotationActionsTest, SkipsIdsAlreadyOnTheBoard) {
    BoardSessionController session(BoardSession::newBoard()->replaceItems(
        ItemList{makeStroke({sampleAt(0, 0)}, 4.0, ToolKind::pen, "stroke-1"),
                 makeStroke({sampleAt(1, 1)}, 4.0, ToolKind::pen, "stroke-2"),
                 makeStroke({sampleAt(2, 2)}, 4.0, ToolKind::pen, "text-4")}));
    // The actions start with a fresh counter and are not told which ids are in use; they have to
    // find the clashes on the board.
    BoardAnnotationActions actions(session);

    // The counter passes 1 and 2, both taken as stroke ids, and stops at 3.
    EXPECT_EQ(actions.nextItemId("stroke"), "stroke-3");
    EXPECT_EQ(actions.idCounter(), 3);
    // The count goes on from 3. The id text-4 is taken, although by a stroke, so the answer is 5:
    // only the id text matters, not the kind of item.
    EXPECT_EQ(actions.nextItemId("text"), "text-5");
}

TEST(BoardAnnotationActionsTest, TextAndMarkerAreCommittedWithTheirDefaults) {
    BoardSessionController session(BoardSession::newBoard());
    BoardAnnotationActions actions(session);
    const auto style = styleWithThickness(3.0);

    const auto text = actions.addText({10, 20}, at(5), style);
    EXPECT_EQ(text->id(), "text-1");
    EXPECT_EQ(text->text(), "Text");
    EXPECT_EQ(text->fontSize(), 24.0);
    EXPECT_EQ(text->tool(), ToolKind::text);
    EXPECT_EQ(text->anchor().x(), 10.0);
    EXPECT_EQ(text->style(), style);
    EXPECT_EQ(text->opacity(), 1.0);

    const auto marker = actions.addMarker({30, 40}, at(6), style);
    // The id continues the shared count after text-1, while the marker number below starts its own
    // sequence at 1.
    EXPECT_EQ(marker->id(), "marker-2");
    EXPECT_EQ(marker->number(), 1);
    EXPECT_EQ(marker->radius(), 16.0);
    EXPECT_EQ(marker->tool(), ToolKind::numberedMarker);

    ASSERT_EQ(session.session()->items().size(), 2U);
    // The session must hold the very items that were returned, in the order they were added.
    EXPECT_EQ(session.session()->items()[0], text);
    EXPECT_EQ(session.session()->items()[1], marker);
    // Each added item is an undo step of its own.
    EXPECT_EQ(session.session()->undoSnapshots().size(), 2U);
}

TEST(BoardAnnotationActionsTest, MarkerSequenceRestartsAtOneAfterAReset) {
    BoardSessionController session(BoardSession::newBoard());
    BoardAnnotationActions actions(session);
    const auto style = styleWithThickness(3.0);
    for (int i = 0; i < 3; ++i) {
        actions.addMarker({0, 0}, at(0), style);
    }
    EXPECT_EQ(actions.nextMarkerNumber(), 4);

    actions.resetMarkerSequence();

    // The test does not clear the board in between, so a number may be given out again after a
    // reset; the ids are a separate count.
    EXPECT_EQ(actions.addMarker({0, 0}, at(0), style)->number(), 1);
    EXPECT_EQ(actions.addMarker({0, 0}, at(0), style)->number(), 2);
}

TEST(BoardAnnotationActionsTest, EraserRadiusIsTheThicknessClampedTo8And48) {
    struct Case {
        double thickness;
        double radius;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The values cover both limits, one step inside and outside them, and the infinities. NaN
    // needs care because each ordered comparison with it is false, so a plain pair of limit checks
    // would let it through; the smallest radius is expected.
    for (const Case& c : {Case{2, 8}, Case{8, 8}, Case{20, 20}, Case{48, 48}, Case{60, 48},
                          Case{-inf, 8}, Case{inf, 48}, Case{std::nan(""), 8}}) {
        EXPECT_EQ(BoardAnnotationActions::eraserRadius(*styleWithThickness(c.thickness)), c.radius)
            << c.thickness;
    }
}

TEST(BoardAnnotationActionsTest, EraseRemovesWhatTheCircleHitsInOneStep) {
    BoardSessionController session(BoardSession::newBoard()->replaceItems(
        ItemList{makeMarker({0, 0}, 4), makeMarker({100, 100}, 4), makeMarker({5, 5}, 4)}));
    BoardAnnotationActions actions(session);
    // Taken after the setup, so the check below counts only what the erasing adds.
    const std::size_t undoDepth = session.session()->undoSnapshots().size();

    // Thickness 2 is raised to radius 8. The centers (0,0) and (5,5) lie about 2.8 and 4.2 away
    // and are hit; (100,100) is far outside. Both removals share one undo step.
    actions.eraseAt({2, 2}, *styleWithThickness(2.0));

    ASSERT_EQ(session.session()->items().size(), 1U);
    EXPECT_EQ(session.session()->items()[0]->asNumberedMarker()->center().x(), 100.0);
    EXPECT_EQ(session.session()->undoSnapshots().size(), undoDepth + 1);

    const BoardSessionPtr before = session.session();
    actions.eraseAt({500, 500}, *styleWithThickness(2.0));
    // A miss must leave the same session in place, without a new undo step.
    EXPECT_EQ(session.session(), before);
}

}  // namespace
}  // namespace corvane
