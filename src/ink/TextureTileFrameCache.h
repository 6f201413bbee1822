#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "ink/InkTileFrame.h"
#include "ink/ProcessedStrokeFrame.h"
#include "ink/ProcessedStrokeFrameRequest.h"
#include "ink/TextureTileFrameEngine.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane {

// The frames of the board's strokes as the native ink router last made them, one entry per
// stroke id, so that a stroke that cannot have changed since the last submission is not made
// again: the painted tiles of textured strokes and the processed frames (dabs) of solid ones. An
// entry answers only a request that would give the very same frame (same samples, brush, colour,
// and for tiles the tile size, scale and grain); the sequence and ownership are the caller's and
// are not part of it. A textured stroke that changed (the one being drawn) is painted again from
// its entry, taken out of the cache, so that its unchanged tiles are shared.
//
// Bounded: entries are dropped least recently used first once their bytes (tile pixels, dabs)
// exceed the budget, and a frame larger than the whole budget is never kept. The router marks a
// pass per submission; `dropUnused` then forgets strokes that left the board. The runtime
// empties it whenever it clears the host's native ink layer. UI thread only.
class TextureTileFrameCache {
  public:
    // Enough for a board of several hundred handwritten textured words (a 256-px tile is 256 KiB).
    static constexpr std::int64_t kDefaultBudgetBytes = 256LL * 1024 * 1024;

    explicit TextureTileFrameCache(std::int64_t budgetBytes = kDefaultBudgetBytes)
        : budgetBytes_(budgetBytes) {}

    // The kept frame made for exactly this request, or none.
    std::optional<InkTileFrame> find(const TextureTileFrameRequest& request);
    std::optional<ProcessedStrokeFrame> find(const ProcessedStrokeFrameRequest& request);
    // The stroke's tile entry, no longer kept; none when there is none.
    std::optional<PaintedTextureTileFrame> take(const std::string& strokeId);
    // Keeps `frame` as what `request` makes, replacing the stroke's earlier entry.
    void store(const TextureTileFrameRequest& request, InkTileFrame frame);
    void store(const ProcessedStrokeFrameRequest& request, ProcessedStrokeFrame frame);
    // Forgets every stroke not found or stored since the last call.
    void dropUnused();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // The bytes of the kept tile pixels and dabs.
    std::int64_t bytes() const { return bytes_; }
    void clear();

  private:
    struct ProcessedEntry {
        ProcessedStrokeFrameRequest request;
        ProcessedStrokeFrame frame;
    };
    struct Entry {
        std::variant<PaintedTextureTileFrame, ProcessedEntry> made;
        std::int64_t bytes;
        std::uint64_t lastUse;
        bool usedThisPass;
    };
    using Entries = std::map<std::string, Entry, std::less<>>;

    // The stroke's entry of kind `Made` that gives exactly `request`'s frame, marked used; null
    // when there is none.
    template <class Made, class Request>
    const Made* findMade(const Request& request);
    void insert(const std::string& strokeId,
                std::variant<PaintedTextureTileFrame, ProcessedEntry> made, std::int64_t bytes);
    void erase(Entries::iterator entry);
    void evictOverBudget();

    std::int64_t budgetBytes_;
    std::int64_t bytes_ = 0;
    std::uint64_t clock_ = 0;
    Entries entries_;
};

}  // namespace corvane
