#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <QRect>

#include "board/BoardItem.h"
#include "board/ItemList.h"
#include "rendering/BoardImagePainter.h"
#include "rendering/BoardRenderCommand.h"
#include "rendering/raster/CoverageRecord.h"

namespace corvane {

class BoardSurfaceFootprint;

// The coverage of the cached layer's items, kept band by band while they are painted, so that a
// repaint of part of the layer (an erase) blends the items that cross it instead of working each
// of them out again: on a full board that is hundreds of strokes for a touch of the eraser. An
// item's coverage depends on the item alone, so it stays right until the layer changes its size,
// pixel ratio or background. Within a memory budget: items past it are painted as before.
class BoardSurfaceCoverage final : public BoardImagePainter::CoverageKeeper {
  public:
    // About 5 000 pen strokes the length of a hand's gesture at a pixel ratio of 1 (some 12 KB
    // each), a quarter of that at 2.
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    explicit BoardSurfaceCoverage(std::size_t budget = kDefaultBudget) : budget_(budget) {}
    BoardSurfaceCoverage(const BoardSurfaceCoverage&) = delete;
    BoardSurfaceCoverage& operator=(const BoardSurfaceCoverage&) = delete;

    // Forgets everything kept, for a layer of `bands` bands.
    void clear(int bands);
    // Before a paint of every band the commands reach: keeps what they give those bands.
    void prepare(std::span<const BoardItemRenderCommand> commands);
    // After that paint: what was kept of each of them whole is held from now on.
    void settle();
    // Forgets the items `items` does not hold, once that is many of them.
    void forgetOthers(const ItemList& items);

    // The memory the kept coverage takes.
    std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
    std::size_t heldCount() const;

    // Whether what is kept of `item` reaches any of `bandRects[band]` (device pixels) for the
    // listed bands, all of which lie within `bounds`; unknown when it is not kept.
    enum class Reach : std::uint8_t { unknown, misses, reaches };
    Reach reach(const BoardItem* item, const QRect& bounds, std::span<const int> bands,
                std::span<const std::vector<QRect>> bandRects) const;

    // Where the coverage kept of `item` lies (device pixels; empty when it has none), when all of
    // it is kept.
    std::optional<QRect> keptBounds(const BoardItem* item) const;
    // Adds the pixels `item`'s kept coverage covers to `footprint`.
    void addFootprint(const BoardItem* item, BoardSurfaceFootprint& footprint) const;

    BoardImagePainter::Kept held(const BoardItemRenderCommand& command) const override;
    CoverageRecord* keepInto(const BoardItemRenderCommand& command, int band) override;
    void keptInto(const BoardItemRenderCommand& command, int band) override;
    void cannotKeep(const BoardItemRenderCommand& command) override;

  private:
    struct Entry {
        BoardItemPtr item;  // holds the key's object, so that its address is not used again
        std::vector<std::unique_ptr<CoverageRecord>> bands;
        // Once held: each band's record with where it lies.
        std::vector<BoardImagePainter::KeptBand> kept;
        bool keeping = false;  // being kept in the paint under way
        std::atomic<bool> failed{false};
    };
    // An item's entry, with what a repaint asks of every item kept in the table itself: ruling
    // out the thousands of items that miss an erased area then costs no trip to their entries.
    struct Slot {
        std::unique_ptr<Entry> entry;
        QRect box;          // once held: where all of its kept coverage lies
        bool held = false;  // every band it paints is kept
    };
    const Slot* find(const BoardItem* item) const;
    Entry* entryOf(const BoardItemRenderCommand& command) const;
    // The memory of `slot`'s records, which it gives back.
    std::size_t release(Slot& slot);

    // More items kept than the layer holds, before those it does not hold are forgotten: what an
    // erase took away may come back with its undo.
    static constexpr std::size_t kSpareItems = 256;

    std::unordered_map<const BoardItem*, Slot> entries_;
    std::vector<const BoardItem*> keeping_;  // the items `prepare` started to keep
    int bands_ = 0;
    std::size_t budget_;
    std::atomic<std::size_t> bytes_{0};
};

}  // namespace corvane
