#include "rendering/surface/BoardSurfaceLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QPainter>

#include "rendering/BoardFrameBuilder.h"
#include "rendering/BoardImagePainter.h"
#include "rendering/BoardPaintBounds.h"
#include "rendering/ClearImage.h"
#include "rendering/FreeThreads.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/surface/BoardSurfaceBounds.h"
#include "rendering/surface/BoardSurfaceCellArea.h"
#include "rendering/surface/BoardSurfaceDamage.h"
#include "rendering/surface/BoardSurfaceTextMeasure.h"

namespace corvane {

namespace {

// From this many appended items on (a session opened onto an empty board, undo of clear), what
// lies under them is not kept for their undo: that is no stroke undone on its own.
constexpr std::size_t kUndoableAppend = 8;

// The pixels kept under the latest strokes for their undo, at most: some hundreds of strokes the
// size of a hand's gesture, or a few that span a large screen.
constexpr std::size_t kUnderneathBytes = std::size_t{32} << 20;

// The index of the first item at or after `from` whose pixels depend on time, or the list's size.
std::size_t firstTimedItem(const ItemList& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
        if (BoardSurfaceBounds::dependsOnTime(*items[i])) {
            return i;
        }
    }
    return items.size();
}

// An item that both lists hold, at its index in each.
struct KeptItem {
    std::size_t oldIndex;
    std::size_t newIndex;
};

// The first item of the new list that depends on time (or its size), given the items it kept
// from the old one (in order) and where the old list's first such item stood. Kept items from
// before that are known not to, and are not looked at: on a board of thousands of items every
// look is a trip to memory.
std::size_t firstTimedItem(const ItemList& items, std::span<const KeptItem> kept,
                           std::size_t oldFirstTimed) {
    const auto knownEnd = std::partition_point(kept.begin(), kept.end(), [&](const KeptItem& item) {
        return item.oldIndex < oldFirstTimed;
    });
    auto known = kept.begin();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (known != knownEnd && known->newIndex == i) {
            ++known;
        } else if (BoardSurfaceBounds::dependsOnTime(*items[i])) {
            return i;
        }
    }
    return items.size();
}

QRegion regionOf(const BoardSurfaceCellArea& cells) {
    const std::vector<QRect> rects = cells.rects();
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// Which items of two lists went (old indices), which came (new indices) and where each kept one
// stands in both, each in order.
struct ItemChanges {
    std::vector<KeptItem> kept;
    std::vector<std::size_t> went;
    std::vector<std::size_t> came;
};

// The changes from `oldItems` to `newItems`; none when the kept items changed their order, or
// when, beyond items only taken out or only put in, an item object stands twice in the old list,
// where order alone cannot tell which one stayed.
std::optional<ItemChanges> changesBetween(const ItemList& oldItems, const ItemList& newItems) {
    ItemChanges changes;
    // An erase takes items out and its undo puts them back, every other item keeping its order:
    // the shorter list is then a part of the longer one, and one walk over both pairs them, with
    // no map of thousands of items.
    if (newItems.size() != oldItems.size()) {
        const bool removing = newItems.size() < oldItems.size();
        const ItemList& longer = removing ? oldItems : newItems;
        const ItemList& shorter = removing ? newItems : oldItems;
        std::vector<std::size_t>& extra = removing ? changes.went : changes.came;
        changes.kept.reserve(shorter.size());
        auto next = shorter.begin();
        std::size_t i = 0;
        std::size_t j = 0;  // next's index
        for (auto item = longer.begin(); item != longer.end(); ++item, ++i) {
            if (next != shorter.end() && *item == *next) {
                changes.kept.push_back(removing ? KeptItem{i, j} : KeptItem{j, i});
                ++j;
                ++next;
            } else {
                extra.push_back(i);
            }
        }
        if (next == shorter.end()) {
            return changes;
        }
        changes = {};
    }

    // Any other change: every kept item found by its object.
    std::unordered_map<const BoardItem*, std::size_t> oldIndex;
    oldIndex.reserve(oldItems.size());
    for (std::size_t i = 0; i < oldItems.size(); ++i) {
        oldIndex.emplace(oldItems[i].get(), i);
    }
    if (oldIndex.size() != oldItems.size()) {
        return std::nullopt;
    }
    std::unordered_set<const BoardItem*> found;
    found.reserve(newItems.size());
    std::size_t lastOldIndex = 0;
    for (std::size_t j = 0; j < newItems.size(); ++j) {
        const auto at = oldIndex.find(newItems[j].get());
        if (at == oldIndex.end()) {
            changes.came.push_back(j);
            continue;
        }
        if ((!found.empty() && at->second < lastOldIndex) || !found.insert(at->first).second) {
            return std::nullopt;
        }
        lastOldIndex = at->second;
        changes.kept.push_back({at->second, j});
    }
    for (std::size_t i = 0; i < oldItems.size(); ++i) {
        if (found.find(oldItems[i].get()) == found.end()) {
            changes.went.push_back(i);
        }
    }
    return changes;
}

}  // namespace

QRectF BoardSurfaceLayer::areaOf(const BoardItem& item, Duration fadingInkLifetime,
                                 Instant now) const {
    return BoardSurfaceBounds::ofItem(
        item, BoardFrameBuilder::paintStyleFor(item, fadingInkLifetime, now, false), measure_);
}

void BoardSurfaceLayer::reset() {
    forgetUnderneath();
    replaced_.reset();
    spareKept_ = {};
    coverage_.clear(0);
    image_ = QImage();
    backdrop_ = QImage();
    scratch_ = QImage();
    size_ = QSize();
    items_.reset();
    layeredCount_ = 0;
    liveSession_.reset();
}

QRegion BoardSurfaceLayer::sync(const BoardSessionPtr& session, QSize size, double devicePixelRatio,
                                Duration fadingInkLifetime, Instant now) {
    if (session == nullptr || size.isEmpty() || !(devicePixelRatio > 0.0)) {
        const bool hadContent = !image_.isNull();
        reset();
        changed_ = QRegion(QRect(QPoint(0, 0), size));
        return hadContent ? QRegion(QRect(QPoint(0, 0), size)) : QRegion();
    }
    const ArgbColor background = BoardFrameBuilder::backgroundColorFor(session->backgroundMode());
    if (image_.isNull() || size != size_ || devicePixelRatio != devicePixelRatio_ ||
        background != background_) {
        return rebuild(session, size, devicePixelRatio, fadingInkLifetime, now);
    }

    const SharedItemList& next = session->itemList();
    if (next == items_ || holdSameItems(*next, *items_)) {
        items_ = next;
        return {};
    }
    const ItemList& oldItems = *items_;
    const ItemList& newItems = *next;
    // The cheapest way to follow the change, tried in this order:
    // 1. Items drawn at the end are painted onto the layer.
    // 2. The undo of what was drawn last puts back the pixels kept under it.
    // 3. A return to the list before the last repaint swaps its pixels back.
    // 4. Any other change repaints where items came, went, or moved into or out of the layer.
    QRegion damage;
    if (newItems.size() > oldItems.size() &&
        std::equal(oldItems.begin(), oldItems.end(), newItems.begin())) {
        damage = paintAppended(newItems, oldItems.size(), fadingInkLifetime, now);
    } else if (newItems.size() < oldItems.size() &&
               std::equal(newItems.begin(), newItems.end(), oldItems.begin()) &&
               restoreUnderneath(newItems.size())) {
        damage = dropUndone(oldItems, newItems, fadingInkLifetime, now);
    } else if (replaced_ && holdSameItems(newItems, *replaced_->items)) {
        damage = putBackReplaced();
    } else {
        damage = repaintChanged(session, fadingInkLifetime, now);
    }
    items_ = next;
    updateLiveSession(session);
    return damage;
}

QRegion BoardSurfaceLayer::paintAppended(const ItemList& items, std::size_t from,
                                         Duration fadingInkLifetime, Instant now) {
    // They are painted onto the layer as long as no live item precedes them, so that the order
    // of painting stays that of the list.
    forgetReplaced();
    BoardSurfaceDamage damage(size_);
    const bool layering = layeredCount_ == from;
    const std::size_t layered = layering ? firstTimedItem(items, from) : from;
    QRegion area;
    for (std::size_t i = from; i < items.size(); ++i) {
        const QRectF itemArea = areaOf(*items[i], fadingInkLifetime, now);
        damage.add(itemArea);
        if (i < layered) {
            area += QRegion(itemArea.intersected(QRectF(surfaceRect())).toAlignedRect());
        }
    }
    if (layering) {
        if (layered < from + kUndoableAppend) {
            keepUnderneath(from, layered, area);
        }
        paintItems(items, from, layered, fadingInkLifetime, now);
        changed_ += area;
        layeredCount_ = layered;
    }
    return damage.region();
}

QRegion BoardSurfaceLayer::dropUndone(const ItemList& oldItems, const ItemList& newItems,
                                      Duration fadingInkLifetime, Instant now) {
    forgetReplaced();
    BoardSurfaceDamage damage(size_);
    for (std::size_t i = newItems.size(); i < oldItems.size(); ++i) {
        damage.add(areaOf(*oldItems[i], fadingInkLifetime, now));
    }
    layeredCount_ = std::min(layeredCount_, newItems.size());
    coverage_.forgetOthers(newItems);
    return damage.region();
}

QRegion BoardSurfaceLayer::repaintChanged(const BoardSessionPtr& session,
                                          Duration fadingInkLifetime, Instant now) {
    // The items that went or came, and those that now belong to the layer or no longer do, are
    // the only places where the layer changes. Items kept by both lists must keep their order,
    // or every overlap may paint differently.
    forgetUnderneath();
    const ItemList& oldItems = *items_;
    const ItemList& newItems = *session->itemList();
    BoardSurfaceDamage damage(size_);
    // The painting threads are woken now, to be up when the repaint starts: waking them takes
    // about as long as finding what to repaint.
    FreeThreads helpers(BoardImagePainter::kMostHelpers);
    // Which items stayed, went or came, found before anything else: the layer's new extent
    // follows from it without visiting every item.
    const std::optional<ItemChanges> changes = changesBetween(oldItems, newItems);
    if (!changes) {
        return rebuild(session, size_, devicePixelRatio_, fadingInkLifetime, now, &helpers);
    }
    const std::vector<KeptItem>& kept = changes->kept;
    const std::vector<std::size_t>& went = changes->went;
    const std::vector<std::size_t>& came = changes->came;
    const std::size_t layered = firstTimedItem(newItems, kept, layeredCount_);
    BoardSurfaceCellArea layerArea(size_);
    const auto addToLayerArea = [&](const BoardItem& item) {
        layerArea.addItem(
            item, BoardFrameBuilder::paintStyleFor(item, fadingInkLifetime, now, false), measure_);
    };
    // The surface changes where items came or went: within the cells of those of the layer
    // (every pixel an item paints lies in its cells, which partial repaints rely on too), within
    // the areas of live ones. Items moving into or out of the layer keep their pixels.
    std::vector<const BoardItem*> cameOrWentInLayer;
    bool movedAcross = false;
    const auto addCameOrWent = [&](const BoardItem& item, bool inLayer) {
        if (!inLayer) {
            damage.add(areaOf(item, fadingInkLifetime, now));
            return;
        }
        cameOrWentInLayer.push_back(&item);
        addToLayerArea(item);
    };
    for (const KeptItem& item : kept) {
        if ((item.oldIndex < layeredCount_) != (item.newIndex < layered)) {
            addToLayerArea(*newItems[item.newIndex]);
            movedAcross = true;
        }
    }
    for (const std::size_t oldIndex : went) {
        addCameOrWent(*oldItems[oldIndex], oldIndex < layeredCount_);
    }
    for (const std::size_t newIndex : came) {
        addCameOrWent(*newItems[newIndex], newIndex < layered);
    }
    // Where kept items of the layer only went, the pixels they covered (their footprint) are
    // all that changes in it.
    const bool onlyKeptWent =
        !movedAcross &&
        std::none_of(came.begin(), came.end(),
                     [layered](std::size_t newIndex) { return newIndex < layered; }) &&
        gatherFootprint(oldItems, went);
    const std::vector<QRect> covered = onlyKeptWent ? footprint_.rects() : std::vector<QRect>();
    // The layer changes there, or else within the cells of the items that came or went. The
    // pixels an erase changes are read as a few strips of rows: copying them into the frame and
    // onto the screen costs more per rectangle than per pixel.
    QRegion layerChange;
    if (covered.empty()) {
        layerChange = regionOf(layerArea);
    } else {
        BoardSurfaceDamage strips(size_);
        for (const QRect& strip : footprint_.rects(BoardSurfaceDamage::kFirstMergeCell)) {
            // Rounded out to the logical pixels that hold it.
            strips.add(QRectF(QPointF(strip.left(), strip.top()) / devicePixelRatio_,
                              QPointF(strip.right() + 1, strip.bottom() + 1) / devicePixelRatio_));
        }
        layerChange = strips.region();
    }
    if (!movedAcross) {
        damage.add(layerChange);
    } else if (!cameOrWentInLayer.empty()) {
        BoardSurfaceCellArea changed(size_);
        for (const BoardItem* item : cameOrWentInLayer) {
            changed.addItem(*item,
                            BoardFrameBuilder::paintStyleFor(*item, fadingInkLifetime, now, false),
                            measure_);
        }
        damage.add(regionOf(changed));
    }
    if (layerArea.coversEverything() ||
        (!layerArea.isEmpty() && !repaintArea(layerArea, covered, layerChange, newItems, layered,
                                              fadingInkLifetime, now, &helpers))) {
        rebuild(session, size_, devicePixelRatio_, fadingInkLifetime, now, &helpers);
        return damage.region();
    }
    QRegion damaged = damage.region();
    if (layerArea.isEmpty()) {
        forgetReplaced();
    } else if (replaced_) {
        replaced_->damage = damaged;
    }
    layeredCount_ = layered;
    // What is kept of items that went stays for their coming back (undo), up to a point: past
    // it, a long session of drawing and erasing would fill the budget with items long gone.
    coverage_.forgetOthers(newItems);
    return damaged;
}

bool BoardSurfaceLayer::gatherFootprint(const ItemList& oldItems,
                                        std::span<const std::size_t> went) {
    std::vector<const BoardItem*> layered;
    QRect bounds;
    for (const std::size_t oldIndex : went) {
        if (oldIndex >= layeredCount_) {
            continue;
        }
        layered.push_back(oldItems[oldIndex].get());
        const std::optional<QRect> kept = coverage_.keptBounds(layered.back());
        if (!kept) {
            return false;
        }
        bounds |= *kept;
    }
    if (bounds.isEmpty()) {
        return false;
    }
    // From a row of the damage's grid, so that the footprint's strips are its rows of cells.
    bounds.setTop(bounds.top() - bounds.top() % BoardSurfaceDamage::kFirstMergeCell);
    footprint_.start(bounds);
    for (const BoardItem* item : layered) {
        coverage_.addFootprint(item, footprint_);
    }
    return true;
}

QRect BoardSurfaceLayer::devicePixelsOf(const QRect& area) const {
    return BoardSurfaceBounds::devicePixelsOf(area, devicePixelRatio_).intersected(image_.rect());
}

void BoardSurfaceLayer::keepUnderneath(std::size_t first, std::size_t end, const QRegion& area) {
    if (first == end) {
        return;
    }
    const QRect pixels = devicePixelsOf(area.boundingRect());
    // A copy larger than the whole budget would be dropped at once, with every older one.
    const auto bytes = static_cast<std::size_t>(pixels.width()) *
                       static_cast<std::size_t>(pixels.height()) *
                       static_cast<std::size_t>(image_.depth() / 8);
    if (!pixels.isEmpty() && bytes > kUnderneathBytes) {
        forgetUnderneath();
        return;
    }
    Underneath kept{first, end, pixels, area, pixels.isEmpty() ? QImage() : image_.copy(pixels)};
    if (!pixels.isEmpty() && kept.pixels.isNull()) {
        return;  // out of memory: undo repaints the area instead
    }
    underneathBytes_ += static_cast<std::size_t>(kept.pixels.sizeInBytes());
    underneath_.push_back(std::move(kept));
    while (underneathBytes_ > kUnderneathBytes && !underneath_.empty()) {
        underneathBytes_ -= static_cast<std::size_t>(underneath_.front().pixels.sizeInBytes());
        underneath_.erase(underneath_.begin());
    }
}

bool BoardSurfaceLayer::restoreUnderneath(std::size_t count) {
    // The appends that painted items [count, layeredCount_) must all be kept, newest last.
    std::size_t first = layeredCount_;
    std::size_t appends = 0;
    for (auto kept = underneath_.rbegin(); kept != underneath_.rend() && first > count; ++kept) {
        if (kept->end != first) {
            return false;
        }
        first = kept->first;
        ++appends;
    }
    if (first > count || (first < count && appends > 0)) {
        return false;
    }
    for (; appends > 0; --appends) {
        const Underneath& kept = underneath_.back();
        const auto columnOffset = static_cast<std::size_t>(kept.rect.left()) * sizeof(QRgb);
        const auto columnBytes = static_cast<std::size_t>(kept.rect.width()) * sizeof(QRgb);
        for (int row = 0; row < kept.rect.height(); ++row) {
            std::memcpy(image_.scanLine(kept.rect.top() + row) + columnOffset,
                        kept.pixels.constScanLine(row), columnBytes);
        }
        changed_ += kept.area;
        underneathBytes_ -= static_cast<std::size_t>(kept.pixels.sizeInBytes());
        underneath_.pop_back();
    }
    return true;
}

bool BoardSurfaceLayer::repaintArea(const BoardSurfaceCellArea& area,
                                    std::span<const QRect> covered, const QRegion& changed,
                                    const ItemList& items, std::size_t count,
                                    Duration fadingInkLifetime, Instant now, FreeThreads* helpers) {
    const AreaPixels pixels = pixelsOfArea(area, covered);
    if (pixels.bands.empty()) {
        return true;
    }
    ReachingItems reaching = itemsReachingArea(area, pixels, items, count, fadingInkLifetime, now);
    // Where the bands are painted anew. The banded painter gives each band exactly the pixels
    // of painting the whole layer, so inside the area they are the final pixels, and no item is
    // ever clipped; outside the area the bands lack the items that do not reach it. Kept
    // coverage is blended only inside the area, so when every item is kept the layer itself is
    // painted. An item worked out again may paint anywhere in the bands' rows: then they are
    // painted in a buffer as large as the layer (`scratch_`).
    if (!reaching.allKept && !makeScratch()) {
        return false;
    }
    QImage& target = reaching.allKept ? image_ : scratch_;
    const std::optional<std::vector<std::size_t>> keptAt = keepReplaced(pixels.painted, changed);
    const CanvasSize size{static_cast<double>(size_.width()), static_cast<double>(size_.height())};
    BoardImagePainter::paintBandsInto(
        target, 0, image_.height(), devicePixelRatio_,
        BoardRenderFrame({ArgbColor(0x00000000u), size}, std::move(reaching.commands), {}, {}),
        pixels.bands, pixels.painted, BoardImagePainter::Underlay::kept, renderer_, &coverage_,
        helpers, layBackdropKeepingOldPixels(target, pixels.painted, keptAt));
    if (!reaching.allKept) {
        copyFromScratch(pixels.painted);
    }
    changed_ += changed;
    return true;
}

BoardSurfaceLayer::AreaPixels BoardSurfaceLayer::pixelsOfArea(
    const BoardSurfaceCellArea& area, std::span<const QRect> covered) const {
    // Rounded out to device pixels, neighbouring rectangles may share a row or column: the
    // region makes them disjoint, so that no pixel is painted or swapped twice.
    QRegion devicePixels;
    for (const QRect& rect : area.rects()) {
        devicePixels += devicePixelsOf(rect);
    }
    AreaPixels pixels;
    pixels.cells.assign(devicePixels.begin(), devicePixels.end());
    pixels.painted =
        covered.empty() ? pixels.cells : std::vector<QRect>(covered.begin(), covered.end());
    pixels.bounds = devicePixels.boundingRect();
    std::vector<bool> touched(
        static_cast<std::size_t>(BoardImagePainter::bandCount(image_.height())));
    for (const QRect& device : pixels.painted) {
        for (int band = device.top() / BoardImagePainter::kBandRows;
             band <= device.bottom() / BoardImagePainter::kBandRows; ++band) {
            touched[static_cast<std::size_t>(band)] = true;
        }
    }
    pixels.bandRects.resize(touched.size());
    for (std::size_t band = 0; band < touched.size(); ++band) {
        if (!touched[band]) {
            continue;
        }
        pixels.bands.push_back(static_cast<int>(band));
        const QRect rows(0, static_cast<int>(band) * BoardImagePainter::kBandRows, image_.width(),
                         BoardImagePainter::kBandRows);
        // The few rectangles of the cells, not the many of the pixels, tell which items reach.
        for (const QRect& rect : pixels.cells) {
            if (rect.intersects(rows)) {
                pixels.bandRects[band].push_back(rect.intersected(rows));
            }
        }
    }
    return pixels;
}

BoardSurfaceLayer::ReachingItems BoardSurfaceLayer::itemsReachingArea(
    const BoardSurfaceCellArea& area, const AreaPixels& pixels, const ItemList& items,
    std::size_t count, Duration fadingInkLifetime, Instant now) const {
    // They are tested against the area grown by a device pixel, which its pixels are rounded
    // out to; the painter's own bounds are kept with the item and rule most out at once.
    const double grow = std::max(1.0, 1.0 / devicePixelRatio_);
    ReachingItems reaching;
    // The list is walked once, by its iterator: finding a position in a list an erase made
    // takes a search.
    auto item = items.begin();
    for (std::size_t index = 0; index < count; ++index, ++item) {
        // What is kept of an item tells, pixel rows and columns, where it paints.
        const BoardSurfaceCoverage::Reach kept =
            coverage_.reach(item->get(), pixels.bounds, pixels.bands, pixels.bandRects);
        if (kept == BoardSurfaceCoverage::Reach::misses) {
            continue;
        }
        if (kept == BoardSurfaceCoverage::Reach::reaches) {
            // Its kept coverage stands in for it, so the painter never asks for its style.
            reaching.commands.push_back({*item, {}});
            continue;
        }
        BoardItemRenderCommand command{
            *item, BoardFrameBuilder::paintStyleFor(**item, fadingInkLifetime, now, false)};
        const std::optional<CanvasRect> painted = BoardPaintBounds::of(command);
        if (painted && !area.touches(QRectF(QPointF(painted->left, painted->top),
                                            QPointF(painted->right, painted->bottom))
                                         .adjusted(-grow, -grow, grow, grow))) {
            continue;
        }
        if (area.touchesItem(**item, command.style, measure_, grow)) {
            reaching.commands.push_back(std::move(command));
            reaching.allKept = false;
        }
    }
    return reaching;
}

bool BoardSurfaceLayer::makeScratch() {
    // Kept between repaints: a new buffer of some megabytes costs a page fault per 4 KiB, a
    // millisecond and more in a virtual machine.
    if (scratch_.size() != image_.size() || scratch_.format() != image_.format()) {
        scratch_ = QImage(image_.size(), image_.format());
    }
    return !scratch_.isNull();
}

std::optional<std::vector<std::size_t>> BoardSurfaceLayer::keepReplaced(
    const std::vector<QRect>& pixels, const QRegion& changed) {
    // Room to keep the old pixels of the area, for going back.
    if (!replaced_) {
        replaced_.emplace();
        replaced_->kept = std::move(spareKept_);
    }
    *replaced_ = {items_, layeredCount_, pixels, changed, std::move(replaced_->kept), {}};
    std::optional<std::vector<std::size_t>> keptAt = makeRoomToKeep(*replaced_);
    if (!keptAt) {
        forgetReplaced();
    }
    return keptAt;
}

BoardImagePainter::PrepareRows BoardSurfaceLayer::layBackdropKeepingOldPixels(
    QImage& target, const std::vector<QRect>& pixels,
    const std::optional<std::vector<std::size_t>>& keptAt) {
    // The thread that paints a band's rows first keeps their old pixels and lays the background
    // there: no other core then holds the pixels it blends next. Pointers are taken here, as a
    // `QImage::scanLine` on many threads at once would race on its detach count.
    const qsizetype bytesPerLine = image_.bytesPerLine();
    const uchar* const layerBits = image_.constBits();
    const uchar* const backdropBits = backdrop_.isNull() ? nullptr : backdrop_.constBits();
    uchar* const targetBits = target.bits();
    const qsizetype targetBytesPerLine = target.bytesPerLine();
    QRgb* const kept = keptAt ? replaced_->kept.data() : nullptr;
    const std::size_t* const keptStarts = keptAt ? keptAt->data() : nullptr;
    return [=, &pixels](int top, int bottom) {
        for (auto rect = std::partition_point(
                 pixels.begin(), pixels.end(),
                 [top](const QRect& pixelRect) { return pixelRect.bottom() < top; });
             rect != pixels.end() && rect->top() < bottom; ++rect) {
            const auto index = static_cast<std::size_t>(rect - pixels.begin());
            const qsizetype columnOffset =
                static_cast<qsizetype>(rect->left()) * static_cast<qsizetype>(sizeof(QRgb));
            const auto columnBytes = static_cast<std::size_t>(rect->width()) * sizeof(QRgb);
            for (int row = std::max(top, rect->top()); row < std::min(bottom, rect->bottom() + 1);
                 ++row) {
                const qsizetype at = row * bytesPerLine + columnOffset;
                if (kept != nullptr) {
                    std::memcpy(kept + keptStarts[index] +
                                    static_cast<std::size_t>(row - rect->top()) *
                                        static_cast<std::size_t>(rect->width()),
                                layerBits + at, columnBytes);
                }
                uchar* to = targetBits + row * targetBytesPerLine + columnOffset;
                if (backdropBits == nullptr) {
                    std::memset(to, 0, columnBytes);
                } else {
                    std::memcpy(to, backdropBits + at, columnBytes);
                }
            }
        }
    };
}

void BoardSurfaceLayer::copyFromScratch(const std::vector<QRect>& pixels) {
    for (const QRect& rect : pixels) {
        const auto columnOffset = static_cast<std::size_t>(rect.left()) * sizeof(QRgb);
        const auto columnBytes = static_cast<std::size_t>(rect.width()) * sizeof(QRgb);
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            std::memcpy(image_.scanLine(row) + columnOffset,
                        scratch_.constScanLine(row) + columnOffset, columnBytes);
        }
    }
}

std::optional<std::vector<std::size_t>> BoardSurfaceLayer::makeRoomToKeep(Replaced& replaced) {
    std::vector<std::size_t> starts;
    starts.reserve(replaced.pixels.size());
    std::size_t count = 0;
    for (const QRect& rect : replaced.pixels) {
        starts.push_back(count);
        count += static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
    }
    if (count * sizeof(QRgb) > kUnderneathBytes) {
        return std::nullopt;
    }
    replaced.kept.resize(count);
    return starts;
}

void BoardSurfaceLayer::forgetReplaced() {
    if (replaced_) {
        spareKept_ = std::move(replaced_->kept);
        replaced_.reset();
    }
}

QRegion BoardSurfaceLayer::putBackReplaced() {
    // One pass that swaps the kept pixels with the layer's: what is kept afterwards is the way
    // forward again, and no buffer is made. The same items differ as then, so the surface
    // changes where it did then. The same items also layer as then: the layered count is always
    // where the list's first timed item stands, which is not worth finding again among
    // thousands of items.
    forgetUnderneath();
    QRgb* kept = replaced_->kept.data();
    for (const QRect& rect : replaced_->pixels) {
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            QRgb* pixels = reinterpret_cast<QRgb*>(image_.scanLine(row)) + rect.left();
            std::swap_ranges(kept, kept + rect.width(), pixels);
            kept += rect.width();
        }
    }
    changed_ += replaced_->area;
    replaced_->items = items_;
    std::swap(replaced_->layeredCount, layeredCount_);
    return replaced_->damage;
}

void BoardSurfaceLayer::forgetUnderneath() {
    underneath_.clear();
    underneathBytes_ = 0;
}

QRegion BoardSurfaceLayer::rebuild(const BoardSessionPtr& session, QSize size,
                                   double devicePixelRatio, Duration fadingInkLifetime, Instant now,
                                   FreeThreads* helpers) {
    forgetUnderneath();
    forgetReplaced();
    size_ = size;
    devicePixelRatio_ = devicePixelRatio;
    measure_ = boardSurfaceTextMeasure(devicePixelRatio);
    background_ = BoardFrameBuilder::backgroundColorFor(session->backgroundMode());
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    // Fresh zeroed memory rather than a fill of the old image: its pages stay untouched, and
    // out of the resident memory, until they are first painted or read.
    image_ = QImage();
    image_ = clearImage(pixels);
    if (image_.isNull()) {
        // Out of memory for the layer: paint nothing rather than garbage.
        reset();
        return QRegion(QRect(QPoint(0, 0), size));
    }
    image_.setDevicePixelRatio(devicePixelRatio);
    if (background_.alpha() != 0) {
        // The background as a full repaint lays it, edges included, kept for partial repaints.
        {
            QPainter painter(&image_);
            QtBoardCanvas canvas(painter);
            renderer_.paintFrame(canvas, BoardRenderFrame({background_,
                                                           {static_cast<double>(size.width()),
                                                            static_cast<double>(size.height())}},
                                                          {}, {}, {}));
        }
        backdrop_ = image_.copy();
        if (backdrop_.isNull()) {
            reset();
            return QRegion(QRect(QPoint(0, 0), size));
        }
    } else {
        backdrop_ = QImage();
    }
    items_ = session->itemList();
    layeredCount_ = firstTimedItem(*items_, 0);
    // A whole board, on every free core: the pixels are those of one canvas.
    coverage_.clear(BoardImagePainter::bandCount(image_.height()));
    paintKeeping(frameOfItems(*items_, 0, layeredCount_, fadingInkLifetime, now), true, helpers);
    updateLiveSession(session);
    changed_ = QRegion(surfaceRect());
    ++rebuilds_;
    return QRegion(surfaceRect());
}

BoardRenderFrame BoardSurfaceLayer::frameOfItems(const ItemList& items, std::size_t from,
                                                 std::size_t to, Duration fadingInkLifetime,
                                                 Instant now) const {
    std::vector<BoardItemRenderCommand> commands;
    commands.reserve(to > from ? to - from : 0);
    for (std::size_t i = from; i < to; ++i) {
        commands.push_back(
            {items[i], BoardFrameBuilder::paintStyleFor(*items[i], fadingInkLifetime, now, false)});
    }
    const CanvasSize size{static_cast<double>(size_.width()), static_cast<double>(size_.height())};
    return BoardRenderFrame({ArgbColor(0x00000000u), size}, std::move(commands), {}, {});
}

void BoardSurfaceLayer::paintItems(const ItemList& items, std::size_t from, std::size_t to,
                                   Duration fadingInkLifetime, Instant now) {
    // Text goes through a canvas over each band it crosses, laid out anew for each: a few items
    // with text go through one canvas, as a full repaint paints them.
    const bool text =
        std::any_of(items.begin() + static_cast<std::ptrdiff_t>(from),
                    items.begin() + static_cast<std::ptrdiff_t>(to), [](const BoardItemPtr& item) {
                        return item->kind() == BoardItemKind::textAnnotation ||
                               item->kind() == BoardItemKind::numberedMarker;
                    });
    if (text && to < from + kUndoableAppend) {
        QPainter painter(&image_);
        QtBoardCanvas canvas(painter);
        renderer_.paintFrame(canvas, frameOfItems(items, from, to, fadingInkLifetime, now));
        return;
    }
    paintKeeping(frameOfItems(items, from, to, fadingInkLifetime, now), false);
}

void BoardSurfaceLayer::paintKeeping(const BoardRenderFrame& frame, bool everyBand,
                                     FreeThreads* helpers) {
    // The bands the items can paint in, from the painter's own bounds of them (rounded out by a
    // device pixel); an item that may paint anywhere needs them all.
    const int bandCount = BoardImagePainter::bandCount(image_.height());
    std::vector<bool> reached(static_cast<std::size_t>(bandCount), everyBand);
    for (const BoardItemRenderCommand& command : frame.itemCommands()) {
        const std::optional<CanvasRect> bounds = BoardPaintBounds::of(command);
        if (!bounds) {
            std::fill(reached.begin(), reached.end(), true);
            break;
        }
        const double lastRow = image_.height() - 1;
        const double top =
            std::clamp(std::floor(bounds->top * devicePixelRatio_) - 1.0, 0.0, lastRow);
        const double bottom =
            std::clamp(std::ceil(bounds->bottom * devicePixelRatio_) + 1.0, 0.0, lastRow);
        if (!(top <= bottom)) {
            continue;  // not a number: it paints nothing
        }
        for (int band = static_cast<int>(top) / BoardImagePainter::kBandRows;
             band <= static_cast<int>(bottom) / BoardImagePainter::kBandRows; ++band) {
            reached[static_cast<std::size_t>(band)] = true;
        }
    }
    std::vector<int> bands;
    for (int band = 0; band < bandCount; ++band) {
        if (reached[static_cast<std::size_t>(band)]) {
            bands.push_back(band);
        }
    }
    coverage_.prepare(frame.itemCommands());
    BoardImagePainter::paintBands(image_, devicePixelRatio_, frame, bands,
                                  BoardImagePainter::Underlay::kept, renderer_, &coverage_,
                                  helpers);
    coverage_.settle();
}

QRegion BoardSurfaceLayer::takeChangedArea() {
    QRegion changed;
    std::swap(changed, changed_);
    return changed;
}

void BoardSurfaceLayer::updateLiveSession(const BoardSessionPtr& session) {
    ItemList live(items_->begin() + static_cast<std::ptrdiff_t>(layeredCount_), items_->end());
    liveSession_ = session->copyWith({.backgroundMode = BoardBackgroundMode::transparent,
                                      .items = makeItemList(std::move(live))});
}

}  // namespace corvane
