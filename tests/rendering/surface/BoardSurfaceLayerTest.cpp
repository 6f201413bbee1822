#include "rendering/surface/BoardSurfaceLayer.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/BoardCommand.h"
#include "rendering/surface/BoardSurfaceTestSupport.h"

namespace corvane {
namespace {

using namespace surface_testing;

constexpr Duration kLayerLifetime = std::chrono::seconds(3);
const QSize kSize(kScreenWidth, kScreenHeight);

// Strokes of every brush criss-crossing the whole surface, so that any area has several items
// over each other; a highlighter, thin strokes along the band edges of the common pixel ratios
// (rows 64 and 128 of the device), a stroke across more than half the board, and a shape, marker
// and text.
// A fading stroke in the middle of the list keeps the items after it out of the layer.
ItemList denseItems(bool withFadingInk = false) {
    static const BrushKind kBrushes[] = {
        BrushKind::pressurePen, BrushKind::brushPen, BrushKind::calligraphyPen, BrushKind::marker,
        BrushKind::pencil,      BrushKind::inkBrush, BrushKind::dryBrush};
    ToolStyle::Fields textured;
    textured.grain = 0.7;
    textured.startTaper = 0.2;
    textured.footprintAspectRatio = 2.0;
    ItemList items;
    for (int i = 0; i < 28; ++i) {
        const double cx = 30.0 + (i * 97) % 340;
        const double cy = 25.0 + (i * 61) % 250;
        items.push_back(
            strokeOf(figureEight(cx, cy, 20.0 + (i * 7) % 40, 36, 0, i % 3 == 0),
                     styleOf(kBrushes[i % 7], 3.0 + i % 9,
                             0x90000000u + static_cast<std::uint32_t>(i) * 0x050B11u, textured),
                     ToolKind::pen, "stroke-" + std::to_string(i)));
        if (i == 12 && withFadingInk) {
            items.push_back(strokeOf(lineOfSamples(10, 150, 390, 140, 30),
                                     styleOf(BrushKind::pressurePen, 6.0, 0xFF40A0FF),
                                     ToolKind::fadingPen, "fading"));
        }
    }
    items.push_back(strokeOf(lineOfSamples(20, 64.0, 380, 64.0, 40),
                             styleOf(BrushKind::pressurePen, 1.0, 0xFF000000), ToolKind::pen,
                             "edge-64"));
    items.push_back(strokeOf(lineOfSamples(20, 128.0 / 1.5, 380, 128.0 / 1.5, 40),
                             styleOf(BrushKind::pressurePen, 2.0, 0xFF800000), ToolKind::pen,
                             "edge-85"));
    items.push_back(strokeOf(lineOfSamples(60, 40, 330, 260, 50),
                             styleOf(BrushKind::marker, 18.0, 0xFFFFE000), ToolKind::highlighter,
                             "highlighter"));
    items.push_back(strokeOf(lineOfSamples(2, 2, 300, 230, 60),  // over half the surface
                             styleOf(BrushKind::brushPen, 10.0, 0xE0203060), ToolKind::pen,
                             "across"));
    items.push_back(shapeOf(ShapeKind::ellipse, {150, 100}, {260, 200}, 5.0));
    items.push_back(markerOf({300, 60}, 12));
    items.push_back(textOf({40, 200}, "Gain 42"));
    return items;
}

BoardItemPtr topStroke(const std::string& id, double cx) {
    return strokeOf(figureEight(cx, 150.0, 45.0, 48), styleOf(BrushKind::pressurePen, 5.0),
                    ToolKind::pen, id);
}

BoardSessionPtr without(const BoardSessionPtr& session, const std::string& id) {
    ItemList kept;
    for (const BoardItemPtr& item : session->items()) {
        if (item->id() != id) {
            kept.push_back(item);
        }
    }
    return session->replaceItems(std::move(kept));
}

struct LayerCase {
    std::string name;
    // The sessions the layer follows, one after the other; the last is what it must show.
    std::vector<BoardSessionPtr> steps;
    // Whether the layer may paint itself anew on the way (the first step always does).
    bool rebuildAllowed = false;
};

// A line under labels and texts, some so large that their glyphs are drawn as outlines at the
// higher ratios, reaching over the top edge of the bands the line lies in.
ItemList largeLabelsOverALine() {
    ItemList items{strokeOf(lineOfSamples(20, 110, 380, 112, 30),
                            styleOf(BrushKind::pressurePen, 3.0, 0xFF2060E0), ToolKind::pen,
                            "line")};
    int i = 0;
    for (double y = 40.0; y < 120.0; y += 7.3, ++i) {
        const double size = i % 2 == 0 ? 40.0 : 56.0;
        items.push_back(textOf({5.0 + (i % 4) * 50.3, y}, "Sg8\nÅj", size));
        items.push_back(markerOf({250.0 + (i % 3) * 50.25, y + 0.6}, 10 + i * 37, size / 1.5));
    }
    return items;
}

std::vector<LayerCase> cases(BoardBackgroundMode background) {
    const BoardSessionPtr board = sessionWith(denseItems(), background);
    const BoardSessionPtr labelled = sessionWith(largeLabelsOverALine(), background);
    const BoardSessionPtr drawn = appendBoardItem(board, topStroke("top", 200.0));
    const BoardSessionPtr drawnTwice = appendBoardItem(drawn, topStroke("top-2", 230.0));
    const BoardSessionPtr erased = EraseAtCommand({260.0, 140.0}, 10.0).apply(board);
    const BoardSessionPtr fading = sessionWith(denseItems(true), background);
    const BoardSessionPtr empty = sessionWith({}, background);
    const BoardSessionPtr cleared = ClearBoardCommand().apply(board);
    return {
        {"undo of the top stroke", {board, drawn, drawn->undo()}},
        {"undo of two strokes one by one",
         {board, drawn, drawnTwice, drawnTwice->undo(), drawnTwice->undo()->undo()}},
        {"undo of a stroke the layer was opened with", {drawn, drawn->undo()}},
        {"redo of the top stroke", {board, drawn, drawn->undo(), drawn->undo()->redo()}},
        {"a stroke under others goes", {board, without(board, "stroke-9")}},
        {"erase touching several strokes", {board, erased}},
        {"undo of that erase", {board, erased, erased->undo()}},
        {"undo and redo of that erase, twice",
         {board, erased, erased->undo(), erased->undo()->redo(), erased->undo()->redo()->undo()}},
        {"undo of that erase after a stroke drawn and undone",
         {board, erased, appendBoardItem(erased, topStroke("top", 260.0)),
          appendBoardItem(erased, topStroke("top", 260.0))->undo(),
          appendBoardItem(erased, topStroke("top", 260.0))->undo()->undo()}},
        {"an erase undone, then another erase",
         {board, erased, erased->undo(),
          EraseAtCommand({120.0, 200.0}, 10.0).apply(erased->undo())}},
        {"another erase, then back to the first one's start",
         {board, erased, EraseAtCommand({120.0, 200.0}, 10.0).apply(erased),
          EraseAtCommand({120.0, 200.0}, 10.0).apply(erased)->undo()->undo()}},
        {"the highlighter erased", {board, without(board, "highlighter")}},
        {"a stroke along a band edge goes", {board, without(board, "edge-64")}},
        {"a stroke along a band edge at ratio 1.5 goes", {board, without(board, "edge-85")}},
        {"a stroke across more than half the board goes", {board, without(board, "across")}},
        {"a stroke drawn after fading ink, undone",
         {fading, appendBoardItem(fading, topStroke("top", 200.0)),
          appendBoardItem(fading, topStroke("top", 200.0))->undo()}},
        {"a stroke under fading ink goes, and comes back",
         {board, fading, without(fading, "stroke-3"), fading}},
        {"a stroke over fading ink goes", {fading, without(fading, "stroke-20")}},
        {"fading ink goes and the items after it join the layer",
         {fading, without(fading, "fading")},
         true},
        {"opened onto an empty board", {empty, board}},
        {"undo of clear", {board, cleared, cleared->undo()}, true},
        {"a line under large labels goes", {labelled, without(labelled, "line")}},
    };
}

// Coverage budgets: every item's coverage kept, or only some of it, so that areas are painted
// anew from kept coverage mixed with items worked out again.
constexpr std::size_t kWholeBudget = BoardSurfaceCoverage::kDefaultBudget;
constexpr std::size_t kSmallBudget = std::size_t{48} << 10;

QImage layerThrough(const std::vector<BoardSessionPtr>& steps, double ratio,
                    std::size_t* rebuilds = nullptr, std::size_t budget = kWholeBudget) {
    BoardSurfaceLayer layer(budget);
    for (const BoardSessionPtr& step : steps) {
        layer.sync(step, kSize, ratio, kLayerLifetime, atMillis(0));
    }
    if (rebuilds != nullptr) {
        *rebuilds = layer.rebuildCount();
    }
    return layer.image().copy();
}

class BoardSurfaceLayerTest
    : public ::testing::TestWithParam<std::tuple<double, BoardBackgroundMode, std::size_t>> {};

// Whatever way the layer took to the last session (appends, undo from the pixels it kept, areas
// painted anew band by band from kept coverage or not), it holds exactly the pixels of a layer
// painted anew from it.
TEST_P(BoardSurfaceLayerTest, EveryChangeLeavesThePixelsOfALayerPaintedAnew) {
    const auto [ratio, background, budget] = GetParam();
    for (const LayerCase& c : cases(background)) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.steps.front(), c.steps.back());
        std::size_t rebuilds = 0;
        const QImage followed = layerThrough(c.steps, ratio, &rebuilds, budget);
        const QImage anew = layerThrough({c.steps.back()}, ratio);
        const PixelDifference diff = compareImages(anew, followed);
        EXPECT_EQ(diff.count, 0) << "first at " << diff.firstX << "," << diff.firstY << " expected "
                                 << std::hex << diff.expected << " got " << diff.actual;
        if (!c.rebuildAllowed) {
            EXPECT_EQ(rebuilds, 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RatiosAndBackgrounds, BoardSurfaceLayerTest,
                         ::testing::Combine(::testing::Values(1.0, 1.5, 2.0),
                                            ::testing::Values(BoardBackgroundMode::transparent,
                                                              BoardBackgroundMode::whiteboard),
                                            ::testing::Values(kWholeBudget, kSmallBudget)),
                         [](const auto& param) {
                             return "ratio" +
                                    std::to_string(
                                        static_cast<int>(std::get<0>(param.param) * 100)) +
                                    (std::get<1>(param.param) == BoardBackgroundMode::transparent
                                         ? "_transparent"
                                         : "_whiteboard") +
                                    (std::get<2>(param.param) == kWholeBudget ? "" : "_someKept");
                         });

// Every stroke and shape is kept as it is painted, and so is a stroke drawn later; text is laid
// out by a canvas and is not. Within a small budget only some are kept.
TEST(BoardSurfaceLayerTest, KeepsTheCoverageOfItsItemsWithinItsBudget) {
    const BoardSessionPtr board = sessionWith(denseItems());
    const std::size_t withText = 2;  // the marker's number and the text
    BoardSurfaceLayer layer;
    layer.sync(board, kSize, 1.0, kLayerLifetime, atMillis(0));
    EXPECT_EQ(layer.coverage().heldCount(), board->items().size() - withText);
    layer.sync(appendBoardItem(board, topStroke("top", 200.0)), kSize, 1.0, kLayerLifetime,
               atMillis(0));
    EXPECT_EQ(layer.coverage().heldCount(), board->items().size() - withText + 1);
    EXPECT_GT(layer.coverage().bytes(), 0u);

    BoardSurfaceLayer small(kSmallBudget);
    small.sync(board, kSize, 1.0, kLayerLifetime, atMillis(0));
    EXPECT_GT(small.coverage().heldCount(), 0u);
    EXPECT_LT(small.coverage().heldCount(), board->items().size() / 2);
}

// Strokes drawn and taken away again, over and over, by undo or by the eraser: what was kept of
// them is forgotten once there is much of it, so that the budget stays for the board's items.
TEST(BoardSurfaceLayerTest, ForgetsTheCoverageOfItemsLongGone) {
    constexpr int kRounds = 400;  // more than the items kept beyond the board's
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "erase");
        const BoardSessionPtr board = sessionWith(denseItems());
        BoardSurfaceLayer layer;
        BoardSessionPtr shown = board;
        layer.sync(shown, kSize, 1.0, kLayerLifetime, atMillis(0));
        for (int round = 0; round < kRounds; ++round) {
            const std::string id = "top-" + std::to_string(round);
            shown = appendBoardItem(shown, topStroke(id, 100.0 + round % 200));
            layer.sync(shown, kSize, 1.0, kLayerLifetime, atMillis(0));
            // Undo takes the last stroke; the eraser takes the one before it, under others.
            shown = undo ? shown->undo()
                         : without(shown, round == 0 ? id : "top-" + std::to_string(round - 1));
            layer.sync(shown, kSize, 1.0, kLayerLifetime, atMillis(0));
        }
        EXPECT_LT(layer.coverage().heldCount(), board->items().size() + kRounds / 2);
    }
}

TEST(BoardSurfaceLayerTest, AnEraserTouchOnTheDenseBoardHitsSeveralStrokes) {
    const BoardSessionPtr board = sessionWith(denseItems());
    EXPECT_GE(
        board->items().size() - EraseAtCommand({260.0, 140.0}, 10.0).apply(board)->items().size(),
        3u);
}

// Undo of the top stroke changes the layer only where the stroke was, and says so.
TEST(BoardSurfaceLayerTest, UndoOfTheTopStrokeChangesOnlyItsArea) {
    const BoardSessionPtr board = sessionWith(denseItems());
    const BoardSessionPtr drawn = appendBoardItem(board, topStroke("top", 200.0));
    BoardSurfaceLayer layer;
    layer.sync(board, kSize, 1.0, kLayerLifetime, atMillis(0));
    layer.sync(drawn, kSize, 1.0, kLayerLifetime, atMillis(0));
    const QImage before = layer.image().copy();
    layer.takeChangedArea();
    const QRegion damage = layer.sync(drawn->undo(), kSize, 1.0, kLayerLifetime, atMillis(0));
    const QRegion changed = layer.takeChangedArea();
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_EQ(changed, damage);
    const QRect area = damage.boundingRect();
    EXPECT_LT(area.width() * area.height(), kScreenWidth * kScreenHeight / 4);
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (!area.contains(x, y)) {
                ASSERT_EQ(before.pixel(x, y), layer.image().pixel(x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace corvane
