#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QImage>
#include <QRegion>
#include <QSize>

#include "board/BoardSession.h"
#include "board/ItemList.h"
#include "rendering/BoardImagePainter.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/CustomPainterBoardRenderer.h"
#include "rendering/canvas/ArgbColor.h"
#include "rendering/surface/BoardSurfaceBounds.h"
#include "rendering/surface/BoardSurfaceCellArea.h"
#include "rendering/surface/BoardSurfaceCoverage.h"
#include "rendering/surface/BoardSurfaceDamage.h"
#include "rendering/surface/BoardSurfaceFootprint.h"
#include "time/Instant.h"

namespace corvane {

class FreeThreads;

// The cached layer of the board surface: the background and the stored items whose pixels do not
// depend on time, painted once into an image at device resolution. It holds the longest run of
// stored items from the first one that holds no fading ink, so that painting the image and then
// the remaining items over it gives exactly the pixels of painting everything in order.
//
// The layer follows the session's item list: appended items are painted onto it, other changes
// (undo, redo, erase, clear, expiry, a loaded session) repaint only the area of the items that
// came, went, or moved into or out of the layer, from the items that reach into it, and going
// back to the list before such a repaint (undo of an erase) swaps its pixels back; a new size,
// pixel ratio or background rebuilds it. Items are always painted whole and unclipped, as a full
// repaint paints them. Not copyable: it owns a full-surface image.
class BoardSurfaceLayer {
  public:
    // `coverageBudget`: the memory the coverage kept of the items may take (see
    // `BoardSurfaceCoverage`).
    explicit BoardSurfaceLayer(std::size_t coverageBudget = BoardSurfaceCoverage::kDefaultBudget)
        : coverage_(coverageBudget) {}
    BoardSurfaceLayer(const BoardSurfaceLayer&) = delete;
    BoardSurfaceLayer& operator=(const BoardSurfaceLayer&) = delete;

    // Makes the layer show `session`'s items on a surface of `size` logical pixels at
    // `devicePixelRatio`; a null session leaves it empty. Returns the area, in logical pixels,
    // where the board's final pixels may differ because the stored items changed (everything
    // after a rebuild). `fadingInkLifetime` and `now` only resolve paint styles, whose extent
    // does not depend on them.
    QRegion sync(const BoardSessionPtr& session, QSize size, double devicePixelRatio,
                 Duration fadingInkLifetime, Instant now);

    // Drops the image and forgets the session.
    void reset();

    // The layer's pixels: premultiplied ARGB at the device pixel ratio; null while empty.
    const QImage& image() const { return image_; }
    // The stored items painted live, in order, over a transparent background; null while empty.
    const BoardSessionPtr& liveSession() const { return liveSession_; }
    // Where the image changed since the last call, in logical pixels.
    QRegion takeChangedArea();
    // Full repaints of the layer since it was made (appends and partial repaints do not count).
    std::size_t rebuildCount() const { return rebuilds_; }
    // The coverage kept of the layered items.
    const BoardSurfaceCoverage& coverage() const { return coverage_; }

  private:
    struct Replaced;

    // The ways `sync` follows a change of the items, each giving where the surface changed
    // (logical pixels); `items_` is still the list before it.
    // Items [from, end) of `items` were drawn at the end of the list.
    QRegion paintAppended(const ItemList& items, std::size_t from, Duration fadingInkLifetime,
                          Instant now);
    // The items of `oldItems` after `newItems`' end were undone, and the pixels under them put
    // back (`restoreUnderneath`).
    QRegion dropUndone(const ItemList& oldItems, const ItemList& newItems,
                       Duration fadingInkLifetime, Instant now);
    // The list is back to the one before the last partial repaint: puts back the pixels it
    // replaced, keeping those they replace.
    QRegion putBackReplaced();
    // Any other change: repaints where items came, went, or moved into or out of the layer; the
    // whole layer when that is all of it, memory runs short, or the lists cannot be paired.
    QRegion repaintChanged(const BoardSessionPtr& session, Duration fadingInkLifetime, Instant now);

    // Paints the layer anew, with `helpers` woken ahead when given.
    QRegion rebuild(const BoardSessionPtr& session, QSize size, double devicePixelRatio,
                    Duration fadingInkLifetime, Instant now, FreeThreads* helpers = nullptr);
    // The frame of items [from, to) as the layer paints them.
    BoardRenderFrame frameOfItems(const ItemList& items, std::size_t from, std::size_t to,
                                  Duration fadingInkLifetime, Instant now) const;
    // Paints items [from, to) whole onto the image, over what it holds.
    void paintItems(const ItemList& items, std::size_t from, std::size_t to,
                    Duration fadingInkLifetime, Instant now);
    // The device pixels that hold `area` (logical pixels), within the image.
    QRect devicePixelsOf(const QRect& area) const;
    // Keeps the pixels of `area` that painting items [first, end) is about to cover.
    void keepUnderneath(std::size_t first, std::size_t end, const QRegion& area);
    // Takes back the painting of the layered items from `count` on with the pixels kept under
    // them; false, changing nothing, when not all of them were kept.
    bool restoreUnderneath(std::size_t count);
    // Paints the layer anew within `area` from the first `count` items, with `helpers` woken
    // ahead: only the device pixels `covered` when it is not empty (all of them within the
    // area), and reports `changed` (logical pixels, holding them) as changed; false, changing
    // nothing, when there is no memory for it.
    bool repaintArea(const BoardSurfaceCellArea& area, std::span<const QRect> covered,
                     const QRegion& changed, const ItemList& items, std::size_t count,
                     Duration fadingInkLifetime, Instant now, FreeThreads* helpers);
    // The steps of `repaintArea`.
    // The area in device pixels (`cells`, within `bounds`), the pixels painted anew, and the bands
    // of rows they touch, with the cells' rectangles in each band (indexed by band).
    struct AreaPixels {
        std::vector<QRect> cells;
        std::vector<QRect> painted;
        QRect bounds;
        std::vector<int> bands;
        std::vector<std::vector<QRect>> bandRects;
    };
    AreaPixels pixelsOfArea(const BoardSurfaceCellArea& area, std::span<const QRect> covered) const;
    // The first `count` items that can paint in the area, in order; whether the coverage kept of
    // each stands in for it.
    struct ReachingItems {
        std::vector<BoardItemRenderCommand> commands;
        bool allKept = true;
    };
    ReachingItems itemsReachingArea(const BoardSurfaceCellArea& area, const AreaPixels& pixels,
                                    const ItemList& items, std::size_t count,
                                    Duration fadingInkLifetime, Instant now) const;
    // Makes `scratch_` the image's size; false when there is no memory for it.
    bool makeScratch();
    // Keeps in `replaced_` what a repaint of `pixels` replaces, with room for their values;
    // where each rectangle's values start, or none (forgetting it) past the budget.
    std::optional<std::vector<std::size_t>> keepReplaced(const std::vector<QRect>& pixels,
                                                         const QRegion& changed);
    // For the painting threads: the old values of `pixels` kept at `keptAt` when given, and the
    // background laid in `target` under them, row after row.
    BoardImagePainter::PrepareRows layBackdropKeepingOldPixels(
        QImage& target, const std::vector<QRect>& pixels,
        const std::optional<std::vector<std::size_t>>& keptAt);
    // Copies `pixels` from `scratch_` into the image.
    void copyFromScratch(const std::vector<QRect>& pixels);

    // Gathers in `footprint_` the device pixels that the layered items among `went` (indices in
    // `oldItems`) covered; false when there are none or some of them is not kept whole.
    bool gatherFootprint(const ItemList& oldItems, std::span<const std::size_t> went);
    // Makes room in `replaced.kept` (reusing its memory) for the pixels of `replaced.pixels`,
    // rectangle after rectangle, and gives where each rectangle's pixels start; none when they
    // are more than the budget for kept pixels.
    static std::optional<std::vector<std::size_t>> makeRoomToKeep(Replaced& replaced);
    // Forgets the pixels kept under the latest appends.
    void forgetUnderneath();
    // Forgets what the last partial repaint replaced, keeping the memory for the next one.
    void forgetReplaced();
    void updateLiveSession(const BoardSessionPtr& session);
    QRect surfaceRect() const { return QRect(QPoint(0, 0), size_); }
    QRectF areaOf(const BoardItem& item, Duration fadingInkLifetime, Instant now) const;

    // Paints `frame` into the bands of the image it can reach, keeping the coverage of its items.
    void paintKeeping(const BoardRenderFrame& frame, bool everyBand,
                      FreeThreads* helpers = nullptr);

    CustomPainterBoardRenderer renderer_;
    BoardSurfaceCoverage coverage_;
    BoardSurfaceBounds::TextMeasure measure_;
    QImage image_;
    // The background alone, for opaque backgrounds: what partial repaints start from.
    QImage backdrop_;
    // What a partial repaint paints into when some item in it is worked out again, kept between
    // them: a new buffer of some megabytes costs its page faults every time. The size of the
    // image, of which only the rows painted ever take memory.
    QImage scratch_;
    QSize size_;
    double devicePixelRatio_ = 1.0;
    ArgbColor background_;
    SharedItemList items_;
    std::size_t layeredCount_ = 0;
    BoardSessionPtr liveSession_;
    std::size_t rebuilds_ = 0;
    QRegion changed_;
    // What was under the latest appends to the layer, oldest first: undoing them puts it back.
    struct Underneath {
        std::size_t first;  // the appended items [first, end)
        std::size_t end;
        QRect rect;    // device pixels
        QRegion area;  // logical pixels
        QImage pixels;
    };
    std::vector<Underneath> underneath_;
    std::size_t underneathBytes_ = 0;
    // What the last partial repaint replaced: the list and the pixels before it. Going back to
    // that list (undo of an erase, then redo of that undo) swaps the pixels instead of painting
    // the area again. Any other change of the layer forgets it. Within the budget of the pixels
    // kept under appends, which are never kept at the same time.
    struct Replaced {
        SharedItemList items;
        std::size_t layeredCount;
        std::vector<QRect> pixels;  // device pixels
        QRegion area;               // logical pixels
        std::vector<QRgb> kept;     // the pixels' values, rectangle after rectangle
        QRegion damage;             // where the surface changed with it
    };
    std::optional<Replaced> replaced_;
    // The memory of pixels kept before, for the next partial repaint: a fresh buffer of some
    // hundred kilobytes costs a page fault per 4 KiB the first time it is written.
    std::vector<QRgb> spareKept_;
    // The pixels the items an erase took covered, kept between erases with its memory.
    BoardSurfaceFootprint footprint_;
};

}  // namespace corvane
