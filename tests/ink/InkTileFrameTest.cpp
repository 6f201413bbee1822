/*
 * Checks how a dirty rectangle is split into tile origins and how a frame of such tiles reports
 * broken rules. The grid tests go from empty rectangles to ones too large to list, where counts
 * and byte totals must still be usable. The contract tests build deliberately wrong frames through
 * two small helpers and compare the codes from validateContract, which come sorted and without
 * repeats. The rest covers the values a frame gives back and a tile's hold on its own bytes.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ink/InkTileFrame.h"
#include "ink/InkTileGrid.h"

namespace corvane {
namespace {

using Codes = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr auto kSession = ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache;

// The byte count is given apart from stride and height so that a test can make them disagree.
ProcessedInkTile tile(std::int64_t width, std::int64_t height, std::int64_t stride,
                      std::size_t bytes) {
    return ProcessedInkTile(0, 0, width, height, stride, std::vector<std::uint8_t>(bytes));
}

// The memory figure is fixed at 262144, one 256 x 256 tile at 4 bytes a pixel, and does not follow
// the tiles passed in.
InkTileFrame frameWith(std::vector<ProcessedInkTile> tiles, std::int64_t tileSize = 256,
                       ProcessedStrokeBounds bounds = {0, 0, 10, 10}) {
    return InkTileFrame(bounds, kSession, 262144, 1, "s", tileSize, std::move(tiles));
}

TEST(InkTileFrameTest, GridCoversTheRectangleRowByRow) {
    using O = InkTileOrigin;
    struct Case {
        ProcessedStrokeBounds bounds;
        std::int64_t tileSize;
        std::vector<InkTileOrigin> expected;
    };
    // Tile indices are rounded down, so -1 belongs to the tile at -256, not to the one at 0. The
    // right and bottom edges count as inside: an edge at exactly 256 adds the tile that starts
    // there. For y from -300 to -200 the rows are -2 and -1, giving origins -512 and -256, and
    // each row is listed from left to right before the next.
    const Case cases[] = {
        {{0, 0, 0, 0}, 256, {}},
        {{20, 0, 10, 10}, 256, {}},
        {{10, 10, 20, 20}, 256, {O{0, 0}}},
        {{-1, 0, 1, 1}, 256, {O{-256, 0}, O{0, 0}}},
        {{0, 0, 256, 10}, 256, {O{0, 0}, O{256, 0}}},
        {{0, 250, 10, 260}, 256, {O{0, 0}, O{0, 256}}},
        {{-0.5, -300, 0.5, -200}, 256, {O{-256, -512}, O{0, -512}, O{-256, -256}, O{0, -256}}},
        // Tile sizes below 32 and above 512 are clamped by the grid.
        {{0, 0, 40, 10}, 8, {O{0, 0}, O{32, 0}}},
        {{0, 0, 600, 10}, 4096, {O{0, 0}, O{512, 0}}},
        // An edge may be infinite when the rectangle is empty anyway.
        {{kInfinity, 0, 5, 5}, 256, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bounds.left) + "," + std::to_string(c.bounds.top) + "," +
                     std::to_string(c.bounds.right) + "," + std::to_string(c.bounds.bottom));
        EXPECT_EQ(InkTileFrame::dirtyTileOrigins(c.bounds, c.tileSize), c.expected);
    }
}

TEST(InkTileFrameTest, GridRefusesEdgesThatAreNotFinite) {
    // The infinite edges here stretch the rectangle instead of emptying it, so there is no tile
    // range to fall back on. Both entry points must refuse them.
    for (const ProcessedStrokeBounds bounds :
         {ProcessedStrokeBounds{kNaN, 0, 10, 10}, ProcessedStrokeBounds{0, 0, 10, kNaN},
          ProcessedStrokeBounds{-kInfinity, 0, 10, 10},
          ProcessedStrokeBounds{0, 0, 10, kInfinity}}) {
        EXPECT_THROW((void)InkTileGrid::over(bounds, 256), std::invalid_argument);
        EXPECT_THROW((void)InkTileFrame::dirtyTileOrigins(bounds, 256), std::invalid_argument);
    }
}

TEST(InkTileFrameTest, HugeRectanglesAreCountedWithoutBeingListed) {
    // A stroke from (0, 0) to (1e9, 1e9): tile indices -1 to 3906250 on both axes.
    const InkTileGrid grid = InkTileGrid::over({-3.1, -3.1, 1e9 + 3.1, 1e9 + 3.1}, 256);
    EXPECT_EQ(grid.columns(), 3906252);
    EXPECT_EQ(grid.tileCount(), std::int64_t{3906252} * 3906252);
    // 3906252 x 3906252 tiles at 262144 bytes each, which still fits in a signed 64-bit integer.
    EXPECT_EQ(grid.memoryBytes(), 4000004096001048576);
    EXPECT_THROW((void)grid.origins(), std::length_error);

    // About 3.9e9 tiles along each axis make some 1.5e19 tiles, beyond the 64-bit range before
    // bytes are even counted. The total stops at the maximum instead of wrapping round to a small
    // or negative number that would look affordable.
    const InkTileGrid larger = InkTileGrid::over({0, 0, 1e12, 1e12}, 256);
    EXPECT_EQ(larger.memoryBytes(), std::numeric_limits<std::int64_t>::max());

    // Here one axis alone has an index too large for 64 bits.
    const InkTileGrid farOut = InkTileGrid::over({0, 0, 1e300, 1}, 256);
    EXPECT_EQ(farOut.memoryBytes(), std::numeric_limits<std::int64_t>::max());
    // Far out but small: countable, not listable.
    const InkTileGrid distant = InkTileGrid::over({1e19, 0, 1e19 + 4096, 1}, 512);
    EXPECT_GT(distant.tileCount(), 0);
    EXPECT_LE(distant.tileCount(), 16);
    EXPECT_THROW((void)distant.origins(), std::out_of_range);
}

TEST(InkTileFrameTest, EachContractCodeAloneAndTogether) {
    struct Case {
        const char* name;
        InkTileFrame frame;
        Codes expected;
    };
    // Most cases break one rule while keeping the others. A stride of 1000 is below the row's 256
    // x 4 = 1024, but 1000 x 256 = 256000 bytes match it, so only the stride code appears. In the
    // overflow cases a wrapped product could pass by accident: 2^62 x 4 would wrap to 0, below any
    // positive stride.
    const Case cases[] = {
        {"a kept contract", frameWith({tile(256, 256, 1024, 262144)}), {}},
        {"NaN bounds", frameWith({}, 256, {0, kNaN, 1, 1}), {"invalid_dirty_bounds"}},
        {"infinite bounds", frameWith({}, 256, {0, 0, kInfinity, 1}), {"invalid_dirty_bounds"}},
        {"tile size 0", frameWith({}, 0), {"invalid_tile_size"}},
        {"negative memory",
         InkTileFrame({0, 0, 1, 1}, kSession, -1, 1, "s", 256, {}),
         {"invalid_memory_budget"}},
        {"over budget",
         InkTileFrame::memoryBudgetExceeded({0, 0, 1, 1}, kSession, 1, 1, "s", 256),
         {}},
        {"over budget with a tile",
         InkTileFrame({0, 0, 1, 1}, kSession, 1, 1, "s", 256, {tile(1, 1, 4, 4)}, true,
                      InkTileFrameFallbackReason::memoryBudgetExceeded),
         {"memory_budget_tile_payload_not_empty"}},
        {"over budget without a reason",
         InkTileFrame({0, 0, 1, 1}, kSession, 1, 1, "s", 256, {}, true),
         {"missing_tile_fallback_reason"}},
        {"stride below the row",
         frameWith({tile(256, 256, 1000, 256000)}),
         {"invalid_tile_stride"}},
        {"bytes that are not stride x height",
         frameWith({tile(256, 256, 1024, 256000)}),
         {"invalid_tile_byte_length"}},
        {"empty tile in a frame of tile size 0",
         frameWith({tile(0, 0, 0, 0)}, 0),
         {"invalid_tile_dimensions", "invalid_tile_size"}},
        {"a code of several tiles listed once",
         frameWith({tile(0, 1, 0, 0), tile(1, 0, 4, 0), tile(2, 2, 8, 16)}),
         {"invalid_tile_dimensions"}},
        {"stride x height beyond 64 bits",
         frameWith({tile(1, 4, std::numeric_limits<std::int64_t>::max() / 2, 16)}),
         {"invalid_tile_byte_length"}},
        {"width x 4 beyond 64 bits, whatever the stride",
         frameWith({tile(std::int64_t{1} << 62, 1, std::numeric_limits<std::int64_t>::max(), 16)}),
         {"invalid_tile_byte_length", "invalid_tile_stride"}},
        {"everything at once",
         InkTileFrame({kNaN, 0, 1, 1}, kSession, -5, 1, "s", -1, {tile(-1, 2, 0, 3)}, true),
         {"invalid_dirty_bounds", "invalid_memory_budget", "invalid_tile_byte_length",
          "invalid_tile_dimensions", "invalid_tile_size", "memory_budget_tile_payload_not_empty",
          "missing_tile_fallback_reason"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole lists, so a missing code, an extra one or a different order fails the
        // case.
        EXPECT_EQ(c.frame.validateContract(), c.expected);
    }
}

TEST(InkTileFrameTest, PayloadOfExactly64MiBPassesAndOneByteMoreDoesNot) {
    // 4096 rows of 16384 bytes are exactly this many, so the tile keeps its own size rule and the
    // budget at once.
    const std::size_t budget = 67108864;
    EXPECT_EQ(frameWith({tile(4096, 4096, 16384, budget)}).validateContract(), Codes{});
    // The same bytes in a frame marked as over budget are not checked against the budget.
    std::vector<ProcessedInkTile> oversized;
    oversized.push_back(tile(4096, 4096, 16384, budget + 1));
    // Copies the tiles, because the flagged frame further down needs them again and moves them.
    const InkTileFrame frame = frameWith(oversized);
    EXPECT_EQ(frame.validateContract(),
              (Codes{"invalid_tile_byte_length", "tile_payload_exceeds_budget"}));
    const InkTileFrame flagged({0, 0, 1, 1}, kSession, 1, 1, "s", 256, std::move(oversized), true,
                               InkTileFrameFallbackReason::memoryBudgetExceeded);
    EXPECT_EQ(flagged.validateContract(),
              (Codes{"invalid_tile_byte_length", "memory_budget_tile_payload_not_empty"}));
}

TEST(InkTileFrameTest, FrameAndTileValues) {
    const InkTileFrame frame = InkTileFrame::memoryBudgetExceeded(
        {1, 2, 3, 4}, ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache, 99, 7, "id",
        256);
    EXPECT_EQ(frame.formatVersion(), 1);
    EXPECT_EQ(frame.maxFrameBytes(), 67108864);
    EXPECT_EQ(frame.contentsScale(), 1.0);
    EXPECT_EQ(frame.coordinateSpace(), InkSampleCoordinateSpace::boardLogical);
    EXPECT_EQ(inkTilePixelFormatName(frame.pixelFormat()), "PremultipliedBgra8888");
    EXPECT_TRUE(frame.exceedsMemoryBudget());
    ASSERT_TRUE(frame.fallbackReason().has_value());
    EXPECT_EQ(inkTileFrameFallbackReasonCode(*frame.fallbackReason()), "memory_budget_exceeded");
    // A frame over budget carries no tiles, yet memoryBytes still gives the 99 it was told.
    EXPECT_EQ(frame.payloadByteLength(), 0);
    EXPECT_EQ(frame.memoryBytes(), 99);

    const InkTileFrame tiled =
        frameWith({ProcessedInkTile(256, -256, 1, 1, 4, std::vector<std::uint8_t>(4)),
                   ProcessedInkTile(0, 0, 1, 2, 8, std::vector<std::uint8_t>(16))});
    EXPECT_EQ(tiled.tileOrigins(), (std::vector<InkTileOrigin>{{256, -256}, {0, 0}}));
    // 4 bytes from the first tile and 2 rows of 8 from the second.
    EXPECT_EQ(tiled.payloadByteLength(), 20);
    EXPECT_EQ(tiled.tiles()[0].minimumStrideBytes(), 4);
    EXPECT_EQ(InkTileOrigin({3, -4}).toString(), "InkTileOrigin(3, -4)");
}

TEST(InkTileFrameTest, TileKeepsItsOwnBytes) {
    std::vector<std::uint8_t> given = {1, 2, 3, 4};
    const ProcessedInkTile tile(0, 0, 1, 1, 4, std::span<const std::uint8_t>(given));
    // Neither this change to the source nor the one to the vector taken from pixels() may reach
    // the tile.
    given[0] = 9;
    std::vector<std::uint8_t> copy = tile.pixels();
    copy[1] = 9;
    EXPECT_EQ(tile.pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(tile.pixelView()[0], 1);
    EXPECT_EQ(tile.byteLength(), 4);
}

}  // namespace
}  // namespace corvane
