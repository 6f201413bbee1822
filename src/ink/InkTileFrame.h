#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ink/InkInputBatch.h"
#include "ink/InkTileOrigin.h"
#include "ink/ProcessedInkTile.h"
#include "ink/ProcessedStrokeBounds.h"
#include "ink/ProcessedStrokeFrame.h"

namespace corvane {

// Why a stroke is not sent as tiles; "memory_budget_exceeded" on the channel.
enum class InkTileFrameFallbackReason { memoryBudgetExceeded };

std::string_view inkTileFrameFallbackReasonCode(InkTileFrameFallbackReason reason);

// A textured stroke as painted tiles for the host's native ink layer, or, over the memory
// budget, as the notice that it is not sent as tiles. The format version, coordinate space,
// contents scale, pixel format and budget are fixed. Immutable; copies share the tiles.
class InkTileFrame {
  public:
    static constexpr std::int64_t kFormatVersion = 1;
    static constexpr std::int64_t kMaxFrameBytes = 67108864;  // 64 MiB

    InkTileFrame(ProcessedStrokeBounds dirtyBounds, ProcessedStrokeFrameOwnership frameOwnership,
                 std::int64_t memoryBytes, std::int64_t sequence, std::string strokeId,
                 std::int64_t tileSize, std::vector<ProcessedInkTile> tiles,
                 bool exceedsMemoryBudget = false,
                 std::optional<InkTileFrameFallbackReason> fallbackReason = std::nullopt);

    // A frame without tiles that tells the host this stroke is not sent as tiles.
    static InkTileFrame memoryBudgetExceeded(ProcessedStrokeBounds dirtyBounds,
                                             ProcessedStrokeFrameOwnership frameOwnership,
                                             std::int64_t memoryBytes, std::int64_t sequence,
                                             std::string strokeId, std::int64_t tileSize);

    // The tile grid over a dirty rectangle, row by row (see InkTileGrid, which counts it first).
    // Throws for a non-empty rectangle with a NaN or infinite edge, and for grids too large to
    // list.
    static std::vector<InkTileOrigin> dirtyTileOrigins(const ProcessedStrokeBounds& dirtyBounds,
                                                       std::int64_t tileSize);

    // The same tiles, shared, under another sequence and ownership.
    InkTileFrame relabelled(std::int64_t sequence,
                            ProcessedStrokeFrameOwnership frameOwnership) const;

    std::int64_t formatVersion() const { return kFormatVersion; }
    const std::string& strokeId() const { return strokeId_; }
    std::int64_t sequence() const { return sequence_; }
    InkSampleCoordinateSpace coordinateSpace() const {
        return InkSampleCoordinateSpace::boardLogical;
    }
    // The area the stroke can touch.
    const ProcessedStrokeBounds& dirtyBounds() const { return dirtyBounds_; }
    std::int64_t tileSize() const { return tileSize_; }
    double contentsScale() const { return 1.0; }
    InkTilePixelFormat pixelFormat() const { return InkTilePixelFormat::premultipliedBgra8888; }
    ProcessedStrokeFrameOwnership frameOwnership() const { return frameOwnership_; }
    // In grid order.
    const std::vector<ProcessedInkTile>& tiles() const { return *tiles_; }
    // Bytes the full tile grid takes (tile count x tileSize x tileSize x 4).
    std::int64_t memoryBytes() const { return memoryBytes_; }
    std::int64_t maxFrameBytes() const { return kMaxFrameBytes; }
    bool exceedsMemoryBudget() const { return exceedsMemoryBudget_; }
    const std::optional<InkTileFrameFallbackReason>& fallbackReason() const {
        return fallbackReason_;
    }

    // The tiles' origins, in tile order.
    std::vector<InkTileOrigin> tileOrigins() const;
    // The sum of the tiles' pixel byte counts.
    std::int64_t payloadByteLength() const;

    // The contract codes the frame and its tiles break, sorted by byte order and distinct; empty
    // when it keeps the contract. Never throws (apart from running out of memory).
    std::vector<std::string> validateContract() const;

  private:
    ProcessedStrokeBounds dirtyBounds_;
    ProcessedStrokeFrameOwnership frameOwnership_;
    std::int64_t memoryBytes_;
    std::int64_t sequence_;
    std::string strokeId_;
    std::int64_t tileSize_;
    std::shared_ptr<const std::vector<ProcessedInkTile>> tiles_;
    bool exceedsMemoryBudget_;
    std::optional<InkTileFrameFallbackReason> fallbackReason_;
};

}  // namespace corvane
