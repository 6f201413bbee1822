#pragma once

#include <memory>
#include <string>

#include "board/BoardItem.h"
#include "board/BoardPoint.h"
#include "board/InkInputSample.h"
#include "time/Instant.h"
#include "tools/ToolKind.h"
#include "tools/ToolStyle.h"

namespace corvane {

// The stroke or shape being drawn, from pointer down until it is committed or dropped. A draft
// stroke and the sample list grown here are one list, so an appended sample shows in the item
// the surface paints; the committed item is a copy that later appends and clears cannot reach.
// Drafts always have opacity 1.0.
class DrawingDraftController {
  public:
    using SampleList = StrokeItem::SampleList;

    // The draft item, or null when nothing is being drawn.
    const BoardItemPtr& item() const { return item_; }
    // The growing sample list of a draft stroke, or null.
    std::shared_ptr<const SampleList> samples() const { return samples_; }

    void startStroke(Instant createdAt, std::string id, const InkInputSample& sample,
                     std::shared_ptr<const ToolStyle> style, ToolKind tool);
    // Start and end both at `point`.
    void startShape(Instant createdAt, std::string id, BoardPoint point, ShapeKind shapeKind,
                    std::shared_ptr<const ToolStyle> style, ToolKind tool);

    // Adds the sample to a draft stroke unless it lies exactly at the last sample's position
    // (whatever its time or pressure). With `rebuildTransientItem` false the item object stays
    // the same when it already shows the list, so several samples can share one repaint; by
    // default a new item object tells the surface that the draft changed. Nothing for a shape
    // or without a draft.
    void append(const InkInputSample& sample, bool rebuildTransientItem = true);
    // Moves a draft shape's end; nothing for a stroke or without a draft.
    void updateShapeEnd(BoardPoint point);

    // What to commit for `item`: a stroke becomes a new stroke with its own fixed copy of the
    // samples; any other item is given back as it is.
    static BoardItemPtr committedSnapshot(const BoardItemPtr& item);

    void clear();

  private:
    BoardItemPtr item_;
    std::shared_ptr<SampleList> samples_;
};

}  // namespace corvane
