#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "ink/InkTileFrame.h"
#include "ink/TextureTileFrameEngine.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane {

// The painted tiles of textured strokes, one entry per stroke id, so that a stroke whose pixels
// cannot have changed since the last submission is not painted again. An entry answers only a
// request that would paint the very same pixels (same samples, brush, colour, tile size, scale
// and grain); the sequence and ownership are the caller's and are not part of it. A stroke that
// changed (the one being drawn) is painted again from its entry, taken out of the cache, so that
// its unchanged tiles are shared.
//
// Bounded: entries are dropped least recently used first once their tiles exceed the byte
// budget, and a frame larger than the whole budget is never kept. The router marks a pass per
// submission; `dropUnused` then forgets strokes that left the board. The runtime empties it
// whenever it clears the host's native ink layer. UI thread only.
class TextureTileFrameCache {
  public:
    // Enough for a board of several hundred handwritten textured words (a 256-px tile is 256 KiB).
    static constexpr std::int64_t kDefaultBudgetBytes = 256LL * 1024 * 1024;

    explicit TextureTileFrameCache(std::int64_t budgetBytes = kDefaultBudgetBytes)
        : budgetBytes_(budgetBytes) {}

    // The kept frame painted for exactly this request, or none.
    std::optional<InkTileFrame> find(const TextureTileFrameRequest& request);
    // The stroke's entry, no longer kept; none when there is none.
    std::optional<PaintedTextureTileFrame> take(const std::string& strokeId);
    // Keeps `frame` as what `request` paints, replacing the stroke's earlier entry.
    void store(const TextureTileFrameRequest& request, InkTileFrame frame);
    // Forgets every stroke not found or stored since the last call.
    void dropUnused();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // The pixel bytes of the kept tiles.
    std::int64_t bytes() const { return bytes_; }
    void clear();

  private:
    struct Entry {
        PaintedTextureTileFrame painted;
        std::int64_t bytes;
        std::uint64_t lastUse;
        bool usedThisPass;
    };

    void erase(std::map<std::string, Entry, std::less<>>::iterator entry);
    void evictOverBudget();

    std::int64_t budgetBytes_;
    std::int64_t bytes_ = 0;
    std::uint64_t clock_ = 0;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace corvane
