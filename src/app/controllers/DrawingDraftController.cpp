/*
 * Keeps at most one draft, as an immutable item that is replaced while it grows. A stroke's item
 * and `samples_` normally refer to one list: an append pushes into that list and then, by default,
 * wraps it in a new item. A shape has no list and is rebuilt from its start and the new end.
 * Starting either kind replaces the previous draft, whatever it was.
 */
#include "app/controllers/DrawingDraftController.h"

#include <utility>

namespace corvane {
namespace {

constexpr double kDraftOpacity = 1.0;

// Wraps the list without copying samples, so an append does not get dearer as the stroke gets
// longer. Id, creation time, tool, style and opacity carry over, so it remains the same stroke to
// its readers.
std::shared_ptr<const StrokeItem> strokeOver(
    const BoardItem& like, std::shared_ptr<const StrokeItem::SampleList> samples) {
    return StrokeItem::sharingSamples(like.id(), like.createdAt(), like.tool(), like.style(),
                                      like.opacity(), std::move(samples));
}

}  // namespace

void DrawingDraftController::startStroke(Instant createdAt, std::string id,
                                         const InkInputSample& sample,
                                         std::shared_ptr<const ToolStyle> style, ToolKind tool) {
    samples_ = std::make_shared<SampleList>(SampleList{sample});
    item_ = StrokeItem::sharingSamples(std::move(id), createdAt, tool, std::move(style),
                                       kDraftOpacity, samples_);
}

void DrawingDraftController::startShape(Instant createdAt, std::string id, BoardPoint point,
                                        ShapeKind shapeKind, std::shared_ptr<const ToolStyle> style,
                                        ToolKind tool) {
    // Drops the list of an earlier stroke, so `samples()` gives null while a shape is drawn.
    samples_.reset();
    item_ = std::make_shared<const ShapeItem>(std::move(id), createdAt, tool, std::move(style),
                                              kDraftOpacity, shapeKind, point, point);
}

void DrawingDraftController::append(const InkInputSample& sample, bool rebuildTransientItem) {
    const StrokeItem* stroke = item_ ? item_->asStroke() : nullptr;
    if (stroke == nullptr) {
        return;
    }
    // Compares addresses, not contents: the question is whether a push into `samples_` will show
    // in the item.
    const bool sharesList = samples_ && &stroke->samples() == samples_.get();
    if (!sharesList) {
        samples_ = std::make_shared<SampleList>(stroke->samples());
    }
    // The comparison is exact: after (5, 5), another (5, 5) with more pressure is dropped, while
    // (5, 5.1) is kept.
    if (!samples_->empty() && samples_->back().x() == sample.x() &&
        samples_->back().y() == sample.y()) {
        return;
    }
    samples_->push_back(sample);
    // After the list was copied above, the item still shows the old one, so it is rebuilt whatever
    // the flag says.
    if (!rebuildTransientItem && sharesList) {
        return;
    }
    // `stroke` points into the current item; the new item is complete before the assignment lets
    // go of the old one.
    item_ = strokeOver(*stroke, samples_);
}

void DrawingDraftController::updateShapeEnd(BoardPoint point) {
    const ShapeItem* shape = item_ ? item_->asShape() : nullptr;
    if (shape == nullptr) {
        return;
    }
    item_ = std::make_shared<const ShapeItem>(shape->id(), shape->createdAt(), shape->tool(),
                                              shape->style(), shape->opacity(), shape->shapeKind(),
                                              shape->start(), point);
}

BoardItemPtr DrawingDraftController::committedSnapshot(const BoardItemPtr& item) {
    const StrokeItem* stroke = item ? item->asStroke() : nullptr;
    if (stroke == nullptr) {
        return item;
    }
    // Appends change the draft's list in place, so committing the draft item itself would leave a
    // board item that could still change.
    return std::make_shared<const StrokeItem>(stroke->id(), stroke->createdAt(), stroke->tool(),
                                              stroke->style(), stroke->opacity(),
                                              stroke->samples());
}

void DrawingDraftController::clear() {
    item_.reset();
    samples_.reset();
}

}  // namespace corvane
