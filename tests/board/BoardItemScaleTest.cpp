/*
 * Checks scaleBoardItem, which builds a new item of the same kind with positions, sizes and style
 * thickness multiplied by a factor. Whatever is not a length on the board, such as ids, times,
 * pressure, texts and marker numbers, comes through unchanged. The source item is left as it was.
 */
#include "board/BoardItemScale.h"

#include <gtest/gtest.h>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::at;

TEST(BoardItemScaleTest, StrokeScalesPositionsAndThicknessAndKeepsEverythingElse) {
    // The fields get distinct, unusual values so that one dropped or swapped while copying shows
    // up. The second sample is built without tilt.
    const auto stroke = std::make_shared<const StrokeItem>(
        "s1", at(42), ToolKind::fadingPen,
        ToolStyle::create({.thickness = 3.0, .brushPresetId = "pencil"}), 0.7,
        StrokeItem::SampleList{
            InkInputSample(9, 1.5, -2.0, at(1000), 0.4, true, InputDeviceKind::pen, 10.0, -5.0,
                           90.0),
            InkInputSample(9, 3.0, 4.0, at(2000), 1.0, false, InputDeviceKind::mouse)});

    const BoardItemPtr scaledItem = scaleBoardItem(*stroke, 2.0);
    const StrokeItem* scaled = scaledItem->asStroke();
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaledItem.get(), stroke.get());
    EXPECT_EQ(scaled->id(), "s1");
    EXPECT_EQ(scaled->createdAt(), at(42));
    EXPECT_EQ(scaled->tool(), ToolKind::fadingPen);
    EXPECT_EQ(scaled->opacity(), 0.7);
    EXPECT_EQ(scaled->style()->thickness(), 6.0);
    EXPECT_EQ(scaled->style()->brushPresetId(), "pencil");
    // The scaled item needs a style of its own; changing the thickness in place would also alter
    // the source.
    EXPECT_EQ(stroke->style()->thickness(), 3.0);

    ASSERT_EQ(scaled->samples().size(), 2U);
    const InkInputSample& first = scaled->samples()[0];
    EXPECT_EQ(first.x(), 3.0);
    EXPECT_EQ(first.y(), -4.0);
    EXPECT_EQ(first.pointerId(), 9);
    EXPECT_EQ(first.timestamp(), at(1000));
    EXPECT_EQ(first.pressure(), 0.4);
    EXPECT_TRUE(first.pressureAvailable());
    EXPECT_EQ(first.deviceKind(), InputDeviceKind::pen);
    // Tilt and azimuth are angles, so the factor must not reach them.
    EXPECT_EQ(first.tiltX(), 10.0);
    EXPECT_EQ(first.tiltY(), -5.0);
    EXPECT_EQ(first.azimuth(), 90.0);
    // A missing tilt has to stay missing and not turn into zero.
    EXPECT_FALSE(scaled->samples()[1].tiltX());
}

TEST(BoardItemScaleTest, OtherKindsScaleTheirPointsAndSizesAndKeepTextsAndNumbers) {
    const auto shape = scaleBoardItem(*testing::makeShape(ShapeKind::arrow, {1, 2}, {3, 4}), 2.0);
    ASSERT_NE(shape->asShape(), nullptr);
    EXPECT_EQ(shape->asShape()->shapeKind(), ShapeKind::arrow);
    EXPECT_EQ(shape->asShape()->start().x(), 2.0);
    EXPECT_EQ(shape->asShape()->end().y(), 8.0);

    const auto text = scaleBoardItem(*testing::makeText({5, 6}, "hello", 18), 2.0);
    ASSERT_NE(text->asTextAnnotation(), nullptr);
    EXPECT_EQ(text->asTextAnnotation()->anchor().x(), 10.0);
    EXPECT_EQ(text->asTextAnnotation()->anchor().y(), 12.0);
    EXPECT_EQ(text->asTextAnnotation()->fontSize(), 36.0);
    EXPECT_EQ(text->asTextAnnotation()->text(), "hello");

    // A factor below one shrinks: radius 16 becomes 8 and thickness 2 becomes 1, while the number
    // 5 is a label and stays.
    const auto marker = scaleBoardItem(*testing::makeMarker({7, 8}, 16, 2, 5), 0.5);
    ASSERT_NE(marker->asNumberedMarker(), nullptr);
    EXPECT_EQ(marker->asNumberedMarker()->center().x(), 3.5);
    EXPECT_EQ(marker->asNumberedMarker()->radius(), 8.0);
    EXPECT_EQ(marker->asNumberedMarker()->number(), 5);
    EXPECT_EQ(marker->style()->thickness(), 1.0);
}

}  // namespace
}  // namespace corvane
