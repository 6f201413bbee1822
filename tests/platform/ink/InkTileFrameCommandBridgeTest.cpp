/*
 * Checks how an ink tile frame becomes the map sent to the host and which frames the bridge
 * refuses to send. Golden fixtures are turned back into frames by frameFrom, wrapped in a command,
 * passed through decodedByHost and compared with the fixture they came from. The remaining tests
 * build small frames by hand to pin pixel ownership, the payload limit and the refusal codes.
 * evaluateFrame gives the verdict, and fromTileFrame must throw for the refused frames in the
 * table.
 */
#include "platform/ink/InkTileFrameCommandBridge.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ink/NativeInkFrameDecoding.h"
#include "support/ChannelJson.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

// Throws with the key's name when asInt yields null, so a fixture holding the wrong type fails
// with a readable message instead of a null dereference.
std::int64_t integer(const Map& map, const char* key) {
    const std::int64_t* value = map.get(key).asInt();
    if (value == nullptr) {
        throw std::invalid_argument(std::string("not an integer: ") + key);
    }
    return *value;
}

double real(const Map& map, const char* key) {
    const double* value = map.get(key).asDouble();
    if (value == nullptr) {
        throw std::invalid_argument(std::string("not a double: ") + key);
    }
    return *value;
}

// The frame a golden map describes, so that any golden map the host parses can be checked
// against what the writer makes of it.
InkTileFrame frameFrom(const Map& golden) {
    const Map& bounds = *golden.get("dirtyBounds").asMap();
    std::vector<ProcessedInkTile> tiles;
    for (const Value& item : *golden.get("tiles").asList()) {
        const Map& tile = *item.asMap();
        tiles.emplace_back(integer(tile, "originX"), integer(tile, "originY"),
                           integer(tile, "width"), integer(tile, "height"),
                           integer(tile, "strideBytes"), *tile.get("pixels").asBytes());
    }
    // Any name but the current-input one becomes session ownership. A misspelt name in a fixture
    // still fails the test, because the written map then holds a different name from the golden
    // one.
    const auto ownership =
        *golden.get("frameOwnership").asString() == "loomCurrentInputNativeFrameCache"
            ? ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache
            : ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache;
    std::optional<InkTileFrameFallbackReason> reason;
    // Only the key's presence is read. If a fixture held another code, the written map would carry
    // the one for memoryBudgetExceeded and the comparison would fail.
    if (golden.contains("fallbackReasonCode")) {
        reason = InkTileFrameFallbackReason::memoryBudgetExceeded;
    }
    return InkTileFrame(
        {real(bounds, "left"), real(bounds, "top"), real(bounds, "right"), real(bounds, "bottom")},
        ownership, integer(golden, "memoryBytes"), integer(golden, "sequence"),
        *golden.get("strokeId").asString(), integer(golden, "tileSize"), std::move(tiles),
        *golden.get("exceedsMemoryBudget").asBool(), reason);
}

TEST(InkTileFrameCommandTest, HostDecodesExactlyTheGoldenMaps) {
    for (const char* file : {"ink-tile-frame.json", "ink-tile-frame-over-budget.json"}) {
        SCOPED_TRACE(file);
        const Value golden = testing::loadChannelFixture(file);
        const auto frame = std::make_shared<const InkTileFrame>(frameFrom(*golden.asMap()));

        const toolkit::List decoded =
            testing::decodedByHost({std::make_shared<const InkTileFrameCommand>(frame)});

        ASSERT_EQ(decoded.size(), 1U);
        EXPECT_EQ(decoded.front(), golden) << "got " << decoded.front() << "\nwant " << golden;
    }
}

TEST(InkTileFrameCommandTest, EveryMapOwnsAFreshCopyOfThePixels) {
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto frame = std::make_shared<const InkTileFrame>(
        ProcessedStrokeBounds{0, 0, 2, 1},
        ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache, 262144, 1, "s", 256,
        std::vector<ProcessedInkTile>{ProcessedInkTile(0, 0, 2, 1, 8, pixels)});
    const InkTileFrameCommand command(frame);

    const Map first = command.toJsonMap();
    Map second = command.toJsonMap();

    EXPECT_EQ(first, second);
    const auto pixelsOf = [](const Map& map) {
        return map.get("tiles").asList()->front().asMap()->get("pixels").asBytes();
    };
    // Both maps are alive here, so different addresses prove different buffers. Checking the
    // frame's own bytes as well rules out a map that points into the tile.
    EXPECT_NE(pixelsOf(first)->data(), pixelsOf(second)->data());
    EXPECT_NE(pixelsOf(first)->data(), frame->tiles().front().pixelView().data());
    EXPECT_FALSE(second.contains("fallbackReasonCode"));
    // The payload length counts pixel bytes, 8 here, not the 262144 given as the frame's memory.
    EXPECT_EQ(second.get("payloadByteLength"), Value(std::int64_t{8}));
}

// Full tiles up to `payload` bytes, the rest in one valid one-pixel tile with a wide stride.
InkTileFrame frameWithPayload(std::int64_t payload) {
    constexpr std::int64_t kTileBytes = 256 * 256 * 4;
    std::vector<ProcessedInkTile> tiles;
    std::int64_t left = payload;
    std::int64_t x = 0;
    // Stopping at two tiles or less leaves a last tile that is not empty for a positive payload.
    // For 67108864 bytes, 254 full tiles are added and 524288 bytes remain; for one byte more, 255
    // are added and 262145 remain.
    while (left > 2 * kTileBytes) {
        tiles.emplace_back(x, 0, 256, 256, 1024, std::vector<std::uint8_t>(kTileBytes));
        left -= kTileBytes;
        x += 256;
    }
    // A one-row tile holds exactly one stride of bytes, so using the remainder as the stride keeps
    // length and stride in agreement, whatever the remainder is.
    tiles.emplace_back(x, 0, 1, 1, left, std::vector<std::uint8_t>(static_cast<std::size_t>(left)));
    return InkTileFrame({0, 0, 1, 1}, ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache,
                        payload, 1, "s", 256, std::move(tiles));
}

TEST(InkTileFrameCommandBridgeTest, PayloadBudgetIsInclusive) {
    const InkTileFrameSupport atBudget =
        InkTileFrameCommandBridge::evaluateFrame(frameWithPayload(67108864));
    EXPECT_TRUE(atBudget.supported) << atBudget.reasonCode.value_or("");

    const InkTileFrameSupport over =
        InkTileFrameCommandBridge::evaluateFrame(frameWithPayload(67108865));
    EXPECT_FALSE(over.supported);
    EXPECT_EQ(over.reasonCode, "tile_payload_exceeds_budget");
    EXPECT_EQ(over.message, "Tile frame binary payload exceeds submit budget.");
}

TEST(InkTileFrameCommandBridgeTest, RefusalsCarryTheirCodeAndMessage) {
    const ProcessedStrokeBounds bounds{0, 0, 1, 1};
    const auto session = ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache;
    const auto tileFrame = [&](ProcessedInkTile tile) {
        return InkTileFrame(bounds, session, 262144, 1, "s", 256, {std::move(tile)});
    };
    struct Case {
        const char* name;
        InkTileFrame frame;
        const char* code;
        const char* message;
    };
    // The second frame has 4 bytes where 2 rows of stride 4 need 8. The third fills its stride,
    // but a row of 2 pixels at 4 bytes each needs 8. The last breaks several rules at once, with a
    // NaN bound, memory of -1, tile size 0 and no tiles, and must report the code that sorts
    // first.
    const std::vector<Case> cases = {
        {"over the memory budget",
         InkTileFrame::memoryBudgetExceeded(bounds, session, 1LL << 40, 1, "s", 256),
         "memory_budget_exceeded", "Tile frame exceeded memory budget and must fallback."},
        {"bytes that do not fill the stride",
         tileFrame(ProcessedInkTile(0, 0, 1, 2, 4, std::vector<std::uint8_t>(4))),
         "invalid_tile_byte_length", "Tile pixel byte length does not match stride."},
        {"a stride narrower than a row",
         tileFrame(ProcessedInkTile(0, 0, 2, 1, 4, std::vector<std::uint8_t>(4))),
         "invalid_tile_stride", "Ink tile frame violates the native upload contract."},
        {"the first contract code in byte order",
         InkTileFrame({0, 0, std::numeric_limits<double>::quiet_NaN(), 1}, session, -1, 1, "s", 0,
                      {}),
         "invalid_dirty_bounds", "Ink tile frame violates the native upload contract."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InkTileFrameSupport verdict = InkTileFrameCommandBridge::evaluateFrame(c.frame);
        EXPECT_FALSE(verdict.supported);
        EXPECT_EQ(verdict.reasonCode, c.code);
        EXPECT_EQ(verdict.message, c.message);
        EXPECT_THROW(
            InkTileFrameCommandBridge::fromTileFrame(std::make_shared<const InkTileFrame>(c.frame)),
            std::invalid_argument);
    }
}

}  // namespace
}  // namespace corvane
