#include "rendering/surface/BoardSurfaceLayer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QPainter>

#include "rendering/BoardFrameBuilder.h"
#include "rendering/BoardImagePainter.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/surface/BoardSurfaceBounds.h"
#include "rendering/surface/BoardSurfaceDamage.h"
#include "rendering/surface/BoardSurfaceTextMeasure.h"

namespace corvane {

namespace {

// Beyond this share of the surface, repainting part of the layer costs about as much as painting
// it anew.
constexpr double kRebuildShare = 0.5;

// The index of the first item at or after `from` whose pixels depend on time, or the list's size.
std::size_t firstTimedItem(const ItemList& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
        if (BoardSurfaceBounds::dependsOnTime(*items[i])) {
            return i;
        }
    }
    return items.size();
}

}  // namespace

QRectF BoardSurfaceLayer::areaOf(const BoardItem& item, Duration fadingInkLifetime,
                                 Instant now) const {
    return BoardSurfaceBounds::ofItem(
        item, BoardFrameBuilder::paintStyleFor(item, fadingInkLifetime, now, false), measure_);
}

void BoardSurfaceLayer::reset() {
    image_ = QImage();
    backdrop_ = QImage();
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
    BoardSurfaceDamage damage(size_);

    // Drawing adds items at the end: paint them onto the layer as long as no live item precedes
    // them, so that the order of painting stays that of the list.
    if (newItems.size() > oldItems.size() &&
        std::equal(oldItems.begin(), oldItems.end(), newItems.begin())) {
        for (std::size_t i = oldItems.size(); i < newItems.size(); ++i) {
            damage.add(areaOf(*newItems[i], fadingInkLifetime, now));
        }
        if (layeredCount_ == oldItems.size()) {
            const std::size_t layered = firstTimedItem(newItems, oldItems.size());
            paintItems(newItems, oldItems.size(), layered, fadingInkLifetime, now);
            for (std::size_t i = oldItems.size(); i < layered; ++i) {
                changed_ += QRegion(areaOf(*newItems[i], fadingInkLifetime, now)
                                        .intersected(QRectF(surfaceRect()))
                                        .toAlignedRect());
            }
            layeredCount_ = layered;
        }
        items_ = next;
        updateLiveSession(session);
        return damage.region();
    }

    // Any other change: the items that went or came, and those that now belong to the layer or
    // no longer do, are the only places where the layer changes. Items kept by both lists must
    // keep their order, or every overlap may paint differently.
    std::unordered_map<const BoardItem*, std::size_t> oldIndex;
    oldIndex.reserve(oldItems.size());
    for (std::size_t i = 0; i < oldItems.size(); ++i) {
        oldIndex.emplace(oldItems[i].get(), i);
    }
    if (oldIndex.size() != oldItems.size()) {
        // One item object standing twice in the list: order alone cannot tell what moved.
        return rebuild(session, size_, devicePixelRatio_, fadingInkLifetime, now);
    }
    std::unordered_set<const BoardItem*> kept;
    kept.reserve(newItems.size());
    const std::size_t layered = firstTimedItem(newItems, 0);
    BoardSurfaceDamage layerDamage(size_);
    std::size_t lastOldIndex = 0;
    bool orderKept = true;
    for (std::size_t j = 0; j < newItems.size(); ++j) {
        const auto found = oldIndex.find(newItems[j].get());
        if (found == oldIndex.end()) {
            damage.add(areaOf(*newItems[j], fadingInkLifetime, now));
            continue;
        }
        if (!kept.empty() && found->second < lastOldIndex) {
            orderKept = false;
            break;
        }
        lastOldIndex = found->second;
        if (!kept.insert(newItems[j].get()).second) {
            orderKept = false;
            break;
        }
        if ((found->second < layeredCount_) != (j < layered)) {
            layerDamage.add(areaOf(*newItems[j], fadingInkLifetime, now));
        }
    }
    if (!orderKept) {
        return rebuild(session, size_, devicePixelRatio_, fadingInkLifetime, now);
    }
    for (const BoardItemPtr& item : oldItems) {
        if (kept.find(item.get()) == kept.end()) {
            damage.add(areaOf(*item, fadingInkLifetime, now));
        }
    }
    layerDamage.add(damage.region());
    if (!layerDamage.isEmpty() &&
        !repaintWithin(layerDamage, newItems, layered, fadingInkLifetime, now)) {
        rebuild(session, size_, devicePixelRatio_, fadingInkLifetime, now);
        return damage.region();
    }
    layeredCount_ = layered;
    items_ = next;
    updateLiveSession(session);
    return damage.region();
}

bool BoardSurfaceLayer::repaintWithin(BoardSurfaceDamage area, const ItemList& items,
                                      std::size_t count, Duration fadingInkLifetime, Instant now) {
    // Items are painted whole and without a clip, as a full repaint paints them (QPainter draws
    // hairline pens differently under a clip), so every item that reaches into the area must fit
    // in it: grow the area by such items until none reaches beyond it.
    std::vector<BoardItemRenderCommand> commands(count);
    std::vector<QRectF> areas(count);
    for (std::size_t i = 0; i < count; ++i) {
        commands[i] = {items[i],
                       BoardFrameBuilder::paintStyleFor(*items[i], fadingInkLifetime, now, false)};
        areas[i] = BoardSurfaceBounds::ofItem(*items[i], commands[i].style, measure_);
    }
    std::vector<bool> included(count, false);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!included[i] && area.intersects(areas[i])) {
                included[i] = true;
                area.add(areas[i]);
                grew = true;
            }
        }
        if (area.coveredShare() > kRebuildShare) {
            return false;
        }
    }
    std::vector<BoardItemRenderCommand> reaching;
    for (std::size_t i = 0; i < count; ++i) {
        if (included[i]) {
            reaching.push_back(std::move(commands[i]));
        }
    }

    QPainter painter(&image_);
    const CanvasSize size{static_cast<double>(size_.width()), static_cast<double>(size_.height())};
    // Copies are the same under any clip: put the bare background back in the area.
    painter.setClipRegion(area.region());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop_.isNull()) {
        painter.fillRect(surfaceRect(), Qt::transparent);
    } else {
        painter.drawImage(QPointF(0.0, 0.0), backdrop_);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipping(false);
    QtBoardCanvas canvas(painter);
    renderer_.paintFrame(
        canvas, BoardRenderFrame({ArgbColor(0x00000000u), size}, std::move(reaching), {}, {}));
    changed_ += area.region();
    return true;
}

QRegion BoardSurfaceLayer::rebuild(const BoardSessionPtr& session, QSize size,
                                   double devicePixelRatio, Duration fadingInkLifetime,
                                   Instant now) {
    size_ = size;
    devicePixelRatio_ = devicePixelRatio;
    measure_ = boardSurfaceTextMeasure(devicePixelRatio);
    background_ = BoardFrameBuilder::backgroundColorFor(session->backgroundMode());
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    if (image_.size() != pixels || image_.format() != QImage::Format_ARGB32_Premultiplied) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    if (image_.isNull()) {
        // Out of memory for the layer: paint nothing rather than garbage.
        reset();
        return QRegion(QRect(QPoint(0, 0), size));
    }
    image_.setDevicePixelRatio(devicePixelRatio);
    image_.fill(Qt::transparent);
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
    BoardImagePainter::paint(image_, devicePixelRatio_,
                             frameOfItems(*items_, 0, layeredCount_, fadingInkLifetime, now),
                             BoardImagePainter::Underlay::kept, renderer_);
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
    QPainter painter(&image_);
    QtBoardCanvas canvas(painter);
    renderer_.paintFrame(canvas, frameOfItems(items, from, to, fadingInkLifetime, now));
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
