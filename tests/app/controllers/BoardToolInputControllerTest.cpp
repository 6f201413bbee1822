/*
 * Sends pointer downs and moves to the input controller and checks which of its partners reacts:
 * the draft, the session or the effects. The fixture joins real controllers, so a test makes a
 * gesture and reads the result where that tool should have left it. Stroke and shape tools open a
 * draft that moves extend, text and markers are committed at the down, the eraser works at both
 * events, and the laser adds points to a trail. Ids count up from 1 within one fixture, so the
 * expected ids hold for a fresh one.
 */
#include "app/controllers/BoardToolInputController.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::at;
using testing::makeMarker;
using testing::sampleAt;
using testing::styleWithThickness;

// The order of the controllers matters: actions is built from session, and input from draft,
// actions and effects. Members are initialized in the order they are declared, so input has to
// come after the other four.
struct ToolInputFixture {
    BoardSessionController session{BoardSession::newBoard()};
    DrawingDraftController draft;
    BoardEffectsController effects;
    BoardAnnotationActions actions{session};
    BoardToolInputController input{draft, actions, effects};
    std::vector<std::string> editedTexts;
    int samplesBuilt = 0;

    // The sample goes in as a callback here, while a move passes a finished one. Counting the
    // callback's runs shows whether the controller asked for a sample at all.
    void down(ToolKind tool, BoardPoint point) {
        input.begin(
            at(100),
            [this](const std::shared_ptr<const TextAnnotationItem>& text) {
                editedTexts.push_back(text->id());
            },
            point,
            [this, point] {
                ++samplesBuilt;
                return sampleAt(point.x(), point.y(), at(100));
            },
            styleWithThickness(4.0), tool);
    }
    // Moves carry the same time, 200, after the down at 100, so two moves of one tool differ by
    // position alone.
    void moveTo(ToolKind tool, BoardPoint point) {
        input.move(at(200), point, sampleAt(point.x(), point.y(), at(200)), styleWithThickness(4.0),
                   tool);
    }
};

TEST(BoardToolInputControllerTest, PointerDownStartsTheActionOfEachTool) {
    struct Case {
        ToolKind tool;
        std::optional<BoardItemKind> draftKind;
        std::size_t committedItems;
        std::size_t laserPoints;
        const char* firstId;  // of the draft, the committed item or the laser trail
    };
    // The eraser is not in this table because it needs items on the board first; it has its own
    // test below.
    const std::vector<Case> cases = {
        {ToolKind::pen, BoardItemKind::stroke, 0, 0, "stroke-1"},
        {ToolKind::highlighter, BoardItemKind::stroke, 0, 0, "stroke-1"},
        {ToolKind::fadingPen, BoardItemKind::stroke, 0, 0, "stroke-1"},
        {ToolKind::line, BoardItemKind::shape, 0, 0, "shape-1"},
        {ToolKind::arrow, BoardItemKind::shape, 0, 0, "shape-1"},
        {ToolKind::rectangle, BoardItemKind::shape, 0, 0, "shape-1"},
        {ToolKind::ellipse, BoardItemKind::shape, 0, 0, "shape-1"},
        {ToolKind::text, std::nullopt, 1, 0, "text-1"},
        {ToolKind::numberedMarker, std::nullopt, 1, 0, "marker-1"},
        {ToolKind::laser, std::nullopt, 0, 1, "laser-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toolKindName(c.tool)));
        ToolInputFixture f;
        // A draft left over from another tool never survives a tool that completes at once.
        f.draft.startShape(at(0), "old", {0, 0}, ShapeKind::line, nullptr, ToolKind::line);

        f.down(c.tool, {7, 8});

        // A stroke tool asks for its first sample exactly once, and the other tools do not run the
        // callback.
        EXPECT_EQ(f.samplesBuilt, isStrokeTool(c.tool) ? 1 : 0);
        if (c.draftKind) {
            ASSERT_NE(f.draft.item(), nullptr);
            EXPECT_EQ(f.draft.item()->kind(), *c.draftKind);
            // The id tells a new draft from the leftover one: the line tool would match the old
            // draft in kind and tool, but not in the id "old".
            EXPECT_EQ(f.draft.item()->id(), c.firstId);
            EXPECT_EQ(f.draft.item()->tool(), c.tool);
        } else {
            EXPECT_EQ(f.draft.item(), nullptr);
        }
        // An assertion, because the index below must not run on an empty list.
        ASSERT_EQ(f.session.session()->items().size(), c.committedItems);
        if (c.committedItems > 0) {
            EXPECT_EQ(f.session.session()->items()[0]->id(), c.firstId);
        }
        ASSERT_EQ(f.effects.laserTrail()->points().size(), c.laserPoints);
        if (c.laserPoints > 0) {
            EXPECT_EQ(f.effects.laserTrail()->points()[0].strokeId(), c.firstId);
        }
        // A new text is both committed and handed to the edit callback; no other tool opens an
        // editor.
        EXPECT_EQ(f.editedTexts.size(), c.tool == ToolKind::text ? 1U : 0U);
    }
}

TEST(BoardToolInputControllerTest, MovesFollowTheTool) {
    ToolInputFixture stroke;
    stroke.down(ToolKind::pen, {0, 0});
    stroke.moveTo(ToolKind::pen, {3, 3});
    stroke.moveTo(ToolKind::pen, {3, 3});
    // The down gives the sample at (0, 0), the first move the one at (3, 3). The second move
    // repeats that position and is dropped, so two remain.
    EXPECT_EQ(stroke.draft.item()->asStroke()->samples().size(), 2U);

    ToolInputFixture shape;
    shape.down(ToolKind::rectangle, {0, 0});
    shape.moveTo(ToolKind::rectangle, {30, 40});
    EXPECT_EQ(shape.draft.item()->asShape()->end().y(), 40.0);

    ToolInputFixture marker;
    marker.down(ToolKind::numberedMarker, {0, 0});
    // Taken after the down, which already placed the marker. The move must then leave even the
    // session pointer unchanged.
    const BoardSessionPtr afterDown = marker.session.session();
    marker.moveTo(ToolKind::numberedMarker, {50, 50});
    EXPECT_EQ(marker.session.session(), afterDown);
}

TEST(BoardToolInputControllerTest, EraserErasesAtDownAndAtEveryMove) {
    ToolInputFixture f;
    // The markers are 100 apart and small, so erasing at one position leaves the other marker
    // alone.
    f.session.replace(BoardSession::newBoard()->replaceItems(
        ItemList{makeMarker({0, 0}, 4), makeMarker({100, 0}, 4)}));

    f.down(ToolKind::eraser, {0, 0});
    EXPECT_EQ(f.session.session()->items().size(), 1U);
    f.moveTo(ToolKind::eraser, {100, 0});
    EXPECT_TRUE(f.session.session()->items().empty());
    // One snapshot comes from replaceItems, one from the erase at the down and one from the erase
    // at the move, so each erase can be undone by itself.
    EXPECT_EQ(f.session.session()->undoSnapshots().size(), 3U);
}

TEST(BoardToolInputControllerTest, LaserGesturesShareATrailIdUntilItIsForgotten) {
    ToolInputFixture f;
    f.moveTo(ToolKind::laser, {1, 1});  // a move without a down still starts a trail
    f.moveTo(ToolKind::laser, {2, 2});
    // Forgets the id but not the trail: the two points already drawn stay, and the next points
    // join them under a new id, which makes four in all.
    f.input.clearLaserTrailId();
    f.down(ToolKind::laser, {3, 3});
    f.moveTo(ToolKind::laser, {4, 4});

    const auto& points = f.effects.laserTrail()->points();
    ASSERT_EQ(points.size(), 4U);
    EXPECT_EQ(points[0].strokeId(), "laser-1");
    EXPECT_EQ(points[1].strokeId(), "laser-1");
    EXPECT_EQ(points[2].strokeId(), "laser-2");
    EXPECT_EQ(points[3].strokeId(), "laser-2");
    EXPECT_EQ(f.input.laserTrailId(), "laser-2");
}

}  // namespace
}  // namespace corvane
