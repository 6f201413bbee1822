/*
 * Holds the tiles of one frame with their bounds, budget figures and labels. The constructor
 * stores what it is given without checking; validateContract() reports problems as codes instead
 * of throwing. The tile list sits behind a shared pointer to const, so copies of a frame share it.
 */
#include "ink/InkTileFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ink/InkTileGrid.h"

namespace corvane {

// The argument is ignored, so a reason added to the enum would get this same code until the
// function tells them apart.
std::string_view inkTileFrameFallbackReasonCode(InkTileFrameFallbackReason) {
    return "memory_budget_exceeded";
}

InkTileFrame::InkTileFrame(ProcessedStrokeBounds dirtyBounds,
                           ProcessedStrokeFrameOwnership frameOwnership, std::int64_t memoryBytes,
                           std::int64_t sequence, std::string strokeId, std::int64_t tileSize,
                           std::vector<ProcessedInkTile> tiles, bool exceedsMemoryBudget,
                           std::optional<InkTileFrameFallbackReason> fallbackReason)
    : dirtyBounds_(dirtyBounds),
      frameOwnership_(frameOwnership),
      memoryBytes_(memoryBytes),
      sequence_(sequence),
      strokeId_(std::move(strokeId)),
      tileSize_(tileSize),
      tiles_(std::make_shared<const std::vector<ProcessedInkTile>>(std::move(tiles))),
      exceedsMemoryBudget_(exceedsMemoryBudget),
      fallbackReason_(fallbackReason) {}

InkTileFrame InkTileFrame::memoryBudgetExceeded(ProcessedStrokeBounds dirtyBounds,
                                                ProcessedStrokeFrameOwnership frameOwnership,
                                                std::int64_t memoryBytes, std::int64_t sequence,
                                                std::string strokeId, std::int64_t tileSize) {
    // The empty tile list, the flag and the reason are set together here because
    // validateContract() reports a flagged frame that has tiles or lacks a reason.
    return InkTileFrame(dirtyBounds, frameOwnership, memoryBytes, sequence, std::move(strokeId),
                        tileSize, {}, true, InkTileFrameFallbackReason::memoryBudgetExceeded);
}

InkTileFrame InkTileFrame::relabelled(std::int64_t sequence,
                                      ProcessedStrokeFrameOwnership frameOwnership) const {
    // Copies the pointer to the tiles, not the tiles, so a new label costs no pixel memory and
    // leaves this frame as it was.
    InkTileFrame copy = *this;
    copy.sequence_ = sequence;
    copy.frameOwnership_ = frameOwnership;
    return copy;
}

std::vector<InkTileOrigin> InkTileFrame::dirtyTileOrigins(const ProcessedStrokeBounds& dirtyBounds,
                                                          std::int64_t tileSize) {
    return InkTileGrid::over(dirtyBounds, tileSize).origins();
}

std::vector<InkTileOrigin> InkTileFrame::tileOrigins() const {
    std::vector<InkTileOrigin> origins;
    origins.reserve(tiles_->size());
    for (const ProcessedInkTile& tile : *tiles_) {
        origins.push_back(tile.origin());
    }
    return origins;
}

std::int64_t InkTileFrame::payloadByteLength() const {
    std::int64_t total = 0;
    for (const ProcessedInkTile& tile : *tiles_) {
        // A sum too large for int64 is answered with the maximum, so the budget check in
        // validateContract() still sees an oversized payload rather than a wrapped, possibly
        // negative, total.
        if (__builtin_add_overflow(total, tile.byteLength(), &total)) {
            return std::numeric_limits<std::int64_t>::max();
        }
    }
    return total;
}

// Every check runs even after one has failed, so a frame can return several codes; an empty list
// means that none of them found a problem.
std::vector<std::string> InkTileFrame::validateContract() const {
    std::vector<std::string> codes;
    const bool finiteBounds = std::isfinite(dirtyBounds_.left) && std::isfinite(dirtyBounds_.top) &&
                              std::isfinite(dirtyBounds_.right) &&
                              std::isfinite(dirtyBounds_.bottom);
    if (!finiteBounds) {
        codes.emplace_back("invalid_dirty_bounds");
    }
    if (tileSize_ < 1) {
        codes.emplace_back("invalid_tile_size");
    }
    if (memoryBytes_ < 0) {
        codes.emplace_back("invalid_memory_budget");
    }
    if (exceedsMemoryBudget_ && !tiles_->empty()) {
        codes.emplace_back("memory_budget_tile_payload_not_empty");
    }
    if (exceedsMemoryBudget_ && !fallbackReason_) {
        codes.emplace_back("missing_tile_fallback_reason");
    }
    // A payload of exactly kMaxFrameBytes passes. Flagged frames skip this check, as they are
    // expected to have no tiles.
    if (!exceedsMemoryBudget_ && payloadByteLength() > kMaxFrameBytes) {
        codes.emplace_back("tile_payload_exceeds_budget");
    }
    for (const ProcessedInkTile& tile : *tiles_) {
        for (std::string& code : tile.validateContract()) {
            codes.push_back(std::move(code));
        }
    }
    // Sorting comes first because std::unique removes only neighbouring duplicates. Three tiles
    // that report the same code leave one entry, and the order no longer depends on the order of
    // the checks or tiles.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

}  // namespace corvane
