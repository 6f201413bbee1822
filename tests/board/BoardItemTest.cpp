/*
 * Checks the board item types: how a stroke holds its samples, what a missing style becomes, how
 * an item is told apart by kind, and how kinds map to names. A stroke is built either with its own
 * copy of the samples or, through sharingSamples, on a list that the caller keeps extending. In
 * the second case the facts it reports about its samples have to keep up with the list.
 */
#include "board/BoardItem.h"

#include <gtest/gtest.h>

#include <string>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::at;
using testing::makeStroke;
using testing::pressureSampleAt;
using testing::sampleAt;

TEST(StrokeItemTest, KeepsTheSamplesItWasBuiltWith) {
    std::vector<InkInputSample> callerList{sampleAt(1, 2), sampleAt(3, 4)};
    const auto stroke =
        std::make_shared<const StrokeItem>("s", at(0), ToolKind::pen, nullptr, 1.0, callerList);
    // Growing the list and overwriting its first element are both tried, as either would show
    // through if the stroke referred to the caller's list.
    callerList.push_back(sampleAt(5, 6));
    callerList[0] = sampleAt(100, 100);

    ASSERT_EQ(stroke->samples().size(), 2U);
    EXPECT_EQ(stroke->samples()[0].x(), 1.0);
    EXPECT_EQ(stroke->samples()[1].y(), 4.0);
}

TEST(StrokeItemTest, DraftItemSeesSamplesAppendedToTheSharedList) {
    auto draftSamples = std::make_shared<StrokeItem::SampleList>();
    draftSamples->push_back(sampleAt(0, 0));
    const auto draft =
        StrokeItem::sharingSamples("draft", at(0), ToolKind::pen, nullptr, 1.0, draftSamples);
    // The item was made before this sample, so seeing two samples below proves that the list is
    // shared.
    draftSamples->push_back(sampleAt(1, 1));

    EXPECT_EQ(draft->samples().size(), 2U);
    EXPECT_EQ(&draft->samples(), draftSamples.get());

    // What the stroke knows about its samples follows the growing list too.
    EXPECT_FALSE(draft->hasPressureSamples());
    // The pressure question was asked just before this append, so an answer stored then and never
    // renewed would still be false.
    draftSamples->push_back(pressureSampleAt(-4, 9, 0.75));
    EXPECT_TRUE(draft->hasPressureSamples());
    EXPECT_EQ(draft->largestReportedPressure(), 0.75);
    // The samples are (0, 0), (1, 1) and (-4, 9). The y axis points down, so the largest y is the
    // bottom.
    EXPECT_EQ(draft->sampleExtent()->left(), -4.0);
    EXPECT_EQ(draft->sampleExtent()->bottom(), 9.0);
}

TEST(StrokeItemTest, HasPressureSamplesOnlyCountsDeviceReportedPressure) {
    struct Case {
        const char* name;
        std::vector<InkInputSample> samples;
        bool expected;
    };
    // The flag decides, not the value: 0.3 and 1.7 do not count without it, and one flagged sample
    // among others is enough.
    const Case cases[] = {
        {"no samples", {}, false},
        {"pressure values without the flag",
         {InkInputSample(1, 0, 0, at(0), 0.3, false, InputDeviceKind::pen),
          InkInputSample(1, 1, 0, at(0), 1.7, false, InputDeviceKind::pen)},
         false},
        {"one flagged sample", {sampleAt(0, 0), pressureSampleAt(1, 0, 0.5)}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(makeStroke(c.samples)->hasPressureSamples(), c.expected) << c.name;
    }
}

TEST(StrokeItemTest, StrokeWithoutSamplesIsAValidItem) {
    const auto stroke = makeStroke({});
    EXPECT_TRUE(stroke->samples().empty());
    EXPECT_EQ(stroke->kind(), BoardItemKind::stroke);
}

TEST(InkInputSampleTest, TimestampMicrosIsSignedMicrosecondsSinceTheEpoch) {
    // A time before the epoch is negative: -1,500,000 is one and a half seconds earlier. The next
    // value needs 64 bits, and its last digits would be lost if the time passed through
    // milliseconds.
    EXPECT_EQ(sampleAt(0, 0, at(-1'500'000)).timestampMicros(), -1'500'000);
    EXPECT_EQ(sampleAt(0, 0, at(1'700'000'000'123'456)).timestampMicros(), 1'700'000'000'123'456);
}

TEST(BoardItemTest, MissingStyleTakesTheSharedDefaultStyle) {
    const auto stroke = std::make_shared<const StrokeItem>("s", at(0), ToolKind::pen, nullptr, 1.0,
                                                           StrokeItem::SampleList{});
    // Compares pointers, so items without a style share one default object and do not each get an
    // equal copy.
    EXPECT_EQ(stroke->style(), ToolStyle::defaultStyle());
    EXPECT_EQ(stroke->style()->argbColor(), 0xFFFF2D2D);
}

TEST(BoardItemTest, VisitAndCastsSeeEachItemAsItsOwnKind) {
    const BoardItemPtr items[] = {
        makeStroke({}),
        testing::makeShape(ShapeKind::arrow, {0, 0}, {1, 1}),
        testing::makeText({0, 0}, "hi", 12),
        testing::makeMarker({0, 0}, 10),
    };
    // Same order as the items above, since the loop pairs them by index.
    const std::string expected[] = {"stroke", "shape", "text", "marker"};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const BoardItem& item = *items[i];
        // The visitor receives the concrete type by const reference, and decay strips that so the
        // type comparisons can match. The last branch takes whatever is left, so an added kind
        // would be reported as a marker here.
        const std::string visited = visitBoardItem(item, [](const auto& kind) -> std::string {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, StrokeItem>) {
                return "stroke";
            } else if constexpr (std::is_same_v<T, ShapeItem>) {
                return "shape";
            } else if constexpr (std::is_same_v<T, TextAnnotationItem>) {
                return "text";
            } else {
                return "marker";
            }
        });
        EXPECT_EQ(visited, expected[i]);
        // Each comparison adds 0 or 1, so the sum proves that exactly one cast succeeds.
        const int casts = (item.asStroke() != nullptr) + (item.asShape() != nullptr) +
                          (item.asTextAnnotation() != nullptr) +
                          (item.asNumberedMarker() != nullptr);
        EXPECT_EQ(casts, 1) << expected[i];
    }
}

TEST(BoardItemNamesTest, NamesReadBackAndUnknownNamesGiveNothing) {
    for (const ShapeKind kind : kAllShapeKinds) {
        EXPECT_EQ(shapeKindFromName(shapeKindName(kind)), kind);
    }
    for (const InputDeviceKind kind : kAllInputDeviceKinds) {
        EXPECT_EQ(inputDeviceKindFromName(inputDeviceKindName(kind)), kind);
    }
    // The round trips above would pass with any set of distinct names, so two spellings are pinned
    // here.
    EXPECT_EQ(shapeKindName(ShapeKind::ellipse), "ellipse");
    EXPECT_EQ(inputDeviceKindName(InputDeviceKind::touch), "touch");
    // Lookup is case-sensitive: the capital letter makes this name unknown.
    EXPECT_FALSE(shapeKindFromName("Line"));
    EXPECT_FALSE(inputDeviceKindFromName("stylus"));
}

}  // namespace
}  // namespace corvane
