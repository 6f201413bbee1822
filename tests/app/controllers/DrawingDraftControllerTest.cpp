/*
 * Checks the item that stands for an unfinished stroke or shape, and what remains of it once it is
 * committed or the draft is cleared. A stroke's item shares its sample list with the draft, so an
 * item already handed out can grow with later appends. committedSnapshot cuts a stroke loose from
 * that list and must be taken before the draft goes on. Pointer comparisons show when an item is
 * reused and when it is rebuilt.
 */
#include "app/controllers/DrawingDraftController.h"

#include <gtest/gtest.h>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::at;
using testing::sampleAt;

// The reference points into the draft's current item, so fetch it again after an append that
// rebuilds the item.
const StrokeItem& strokeOf(const DrawingDraftController& draft) {
    EXPECT_NE(draft.item(), nullptr);
    const StrokeItem* stroke = draft.item()->asStroke();
    EXPECT_NE(stroke, nullptr);
    return *stroke;
}

// The starting sample counts, so the sample totals in the tests are one higher than the number of
// accepted appends.
DrawingDraftController strokeDraftAt(double x, double y) {
    DrawingDraftController draft;
    draft.startStroke(at(10), "stroke-1", sampleAt(x, y), ToolStyle::defaultStyle(), ToolKind::pen);
    return draft;
}

TEST(DrawingDraftControllerTest, DropsOnlyARepeatOfTheLastPosition) {
    DrawingDraftController draft = strokeDraftAt(0, 0);

    draft.append(sampleAt(5, 5, at(1)));
    draft.append(InkInputSample(0, 5, 5, at(2), 0.3, true, InputDeviceKind::pen));  // repeat
    draft.append(sampleAt(9, 9, at(3)));
    draft.append(sampleAt(5, 5, at(4)));  // an earlier position, but not the last one

    const StrokeItem& stroke = strokeOf(draft);
    // What stays is (0, 0), (5, 5), (9, 9) and (5, 5). The dropped sample has its own time and
    // device, so position alone decides what is a repeat.
    ASSERT_EQ(stroke.samples().size(), 4U);
    EXPECT_EQ(stroke.samples()[3].x(), 5.0);
    EXPECT_EQ(stroke.id(), "stroke-1");
    EXPECT_EQ(stroke.opacity(), 1.0);
}

TEST(DrawingDraftControllerTest, CommittedStrokeIsImmuneToLaterAppendsAndClears) {
    DrawingDraftController draft = strokeDraftAt(0, 0);
    draft.append(sampleAt(1, 1));

    const BoardItemPtr committed = DrawingDraftController::committedSnapshot(draft.item());
    // Appended after the snapshot: the draft now has three samples, the committed stroke still
    // two.
    draft.append(sampleAt(2, 2));
    const StrokeItem* kept = committed->asStroke();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->samples().size(), 2U);

    draft.clear();
    EXPECT_EQ(draft.item(), nullptr);
    EXPECT_EQ(draft.samples(), nullptr);
    EXPECT_EQ(kept->samples().size(), 2U);
    EXPECT_EQ(kept->id(), "stroke-1");
    EXPECT_EQ(kept->createdAt(), at(10));
}

TEST(DrawingDraftControllerTest, BatchedAppendsGrowTheSameItemUntilARebuild) {
    DrawingDraftController draft = strokeDraftAt(0, 0);
    const BoardItemPtr first = draft.item();

    draft.append(sampleAt(1, 1), /*rebuildTransientItem=*/false);
    draft.append(sampleAt(2, 2), /*rebuildTransientItem=*/false);
    // Without a rebuild the pointer stays the same, yet the item shows 1 + 2 = 3 samples, because
    // it reads the draft's own list.
    EXPECT_EQ(draft.item(), first);
    EXPECT_EQ(first->asStroke()->samples().size(), 3U);

    draft.append(sampleAt(3, 3));
    EXPECT_NE(draft.item(), first);
    EXPECT_EQ(strokeOf(draft).samples().size(), 4U);
    // Comparing addresses shows that the rebuilt item still uses the draft's list and not a copy.
    EXPECT_EQ(&strokeOf(draft).samples(), draft.samples().get());
}

TEST(DrawingDraftControllerTest, ShapeDraftFollowsItsEndAndIgnoresSamples) {
    DrawingDraftController draft;
    draft.startShape(at(0), "shape-1", {4, 4}, ShapeKind::ellipse, ToolStyle::defaultStyle(),
                     ToolKind::ellipse);
    draft.append(sampleAt(8, 8));
    draft.updateShapeEnd({20, 30});

    const ShapeItem* shape = draft.item()->asShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->start().x(), 4.0);
    EXPECT_EQ(shape->end().x(), 20.0);
    EXPECT_EQ(shape->end().y(), 30.0);
    EXPECT_EQ(shape->shapeKind(), ShapeKind::ellipse);
    // A shape's snapshot is the draft item itself; unlike a stroke, it has no growing sample list
    // to be cut loose from.
    EXPECT_EQ(DrawingDraftController::committedSnapshot(draft.item()), draft.item());

    DrawingDraftController stroke = strokeDraftAt(0, 0);
    const BoardItemPtr before = stroke.item();
    // The reverse case: moving a shape's end does nothing to a stroke draft.
    stroke.updateShapeEnd({1, 1});
    EXPECT_EQ(stroke.item(), before);
}

}  // namespace
}  // namespace corvane
