// Tile frames with arbitrary geometry, as a faulty or hostile engine could hand them over: the
// contract checks name what is wrong and never crash, overflow or read past a tile's bytes; the
// tile grid over any dirty rectangle is listed or refused.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"
#include "ink/InkTileFrame.h"

using corvane::InkTileFrame;
using corvane::ProcessedInkTile;
using corvane::ProcessedStrokeBounds;
using corvane::ProcessedStrokeFrameOwnership;

namespace {

// Small enough that a run stays fast; the geometry fields themselves range over all of int64.
constexpr std::size_t kMaxTiles = 16;
constexpr std::size_t kMaxTileBytes = 4096;

ProcessedStrokeBounds takeBounds(FuzzedDataProvider& input) {
    return {input.ConsumeFloatingPoint<double>(), input.ConsumeFloatingPoint<double>(),
            input.ConsumeFloatingPoint<double>(), input.ConsumeFloatingPoint<double>()};
}

std::int64_t takeInteger(FuzzedDataProvider& input) {
    // Mostly small values near the real ones, sometimes anything at all.
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int64_t>(-4, 1100)
                               : input.ConsumeIntegral<std::int64_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const ProcessedStrokeBounds bounds = takeBounds(input);
    const auto ownership = input.ConsumeBool()
                               ? ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache
                               : ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache;
    const std::int64_t memoryBytes = takeInteger(input);
    const std::int64_t sequence = takeInteger(input);
    const std::int64_t tileSize = takeInteger(input);
    std::string strokeId = input.ConsumeRandomLengthString(64);
    const bool exceeds = input.ConsumeBool();
    const bool withReason = input.ConsumeBool();

    std::vector<ProcessedInkTile> tiles;
    const auto tileCount = input.ConsumeIntegralInRange<std::size_t>(0, kMaxTiles);
    for (std::size_t i = 0; i < tileCount && input.remaining_bytes() > 0; ++i) {
        const std::int64_t x = takeInteger(input);
        const std::int64_t y = takeInteger(input);
        const std::int64_t width = takeInteger(input);
        const std::int64_t height = takeInteger(input);
        const std::int64_t stride = takeInteger(input);
        std::vector<std::uint8_t> pixels = input.ConsumeBytes<std::uint8_t>(
            input.ConsumeIntegralInRange<std::size_t>(0, kMaxTileBytes));
        tiles.emplace_back(x, y, width, height, stride, std::move(pixels));
    }

    for (const ProcessedInkTile& tile : tiles) {
        static_cast<void>(tile.validateContract());
        static_cast<void>(tile.minimumStrideBytes());
    }
    const InkTileFrame frame(
        bounds, ownership, memoryBytes, sequence, std::move(strokeId), tileSize, std::move(tiles),
        exceeds,
        withReason ? std::optional(corvane::InkTileFrameFallbackReason::memoryBudgetExceeded)
                   : std::nullopt);
    const std::vector<std::string> codes = frame.validateContract();
    for (std::size_t i = 1; i < codes.size(); ++i) {
        FUZZ_CHECK(codes[i - 1] < codes[i]);  // sorted and distinct
    }
    static_cast<void>(frame.payloadByteLength());

    // A rectangle with a non-finite edge, or a grid beyond the listing limit, is refused with
    // an exception, as documented; anything else is listed.
    try {
        const auto origins = InkTileFrame::dirtyTileOrigins(bounds, tileSize);
        static_cast<void>(origins);
    } catch (const std::exception&) {
    }
    return 0;
}
