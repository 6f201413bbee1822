/*
 * Creates the items that a single click completes, and erases at a point, passing each change to
 * the session controller. Both add methods draw an id from nextItemId, build an immutable item,
 * commit it and return the same shared object. The id counter and the marker number are separate,
 * so resetting the markers does not reuse ids.
 */
#include "app/controllers/BoardAnnotationActions.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "board/BoardCommand.h"

namespace corvane {

// Keeps only a pointer, so the session controller must outlive this object.
BoardAnnotationActions::BoardAnnotationActions(BoardSessionController& sessionController)
    : sessionController_(&sessionController) {}

std::string BoardAnnotationActions::nextItemId(std::string_view prefix) {
    // The session stays alive for the whole search, so views of its ids are safe.
    const BoardSessionPtr session = sessionController_->session();
    // Collecting the ids once makes each retry a single lookup rather than another pass over the
    // items.
    std::unordered_set<std::string_view> taken;
    taken.reserve(session->items().size());
    for (const BoardItemPtr& item : session->items()) {
        taken.insert(item->id());
    }
    std::string id;
    // The counter moves before each test and is never set back: at 0 with text-1 on the board, the
    // result is text-2.
    do {
        ++idCounter_;
        id.assign(prefix);
        id += '-';
        id += std::to_string(idCounter_);
    } while (taken.contains(id));
    return id;
}

std::shared_ptr<const TextAnnotationItem> BoardAnnotationActions::addText(
    BoardPoint point, Instant now, std::shared_ptr<const ToolStyle> style) {
    auto item = std::make_shared<const TextAnnotationItem>(nextItemId("text"), now, ToolKind::text,
                                                           std::move(style), 1.0, point, "Text",
                                                           kTextFontSize);
    sessionController_->commit(item);
    return item;
}

std::shared_ptr<const NumberedMarkerItem> BoardAnnotationActions::addMarker(
    BoardPoint point, Instant now, std::shared_ptr<const ToolStyle> style) {
    auto item = std::make_shared<const NumberedMarkerItem>(
        nextItemId("marker"), now, ToolKind::numberedMarker, std::move(style), 1.0, point,
        nextMarkerNumber_, kMarkerRadius);
    sessionController_->commit(item);
    // Counted only after the commit has returned, so a commit that throws does not use up a marker
    // number.
    ++nextMarkerNumber_;
    return item;
}

void BoardAnnotationActions::eraseAt(BoardPoint point, const ToolStyle& style) {
    sessionController_->apply(EraseAtCommand(point, eraserRadius(style)));
}

double BoardAnnotationActions::eraserRadius(const ToolStyle& style) {
    const double thickness = style.thickness();
    // NaN needs its own test because clamp would return it unchanged. Other values are simply
    // limited: 4 gives 8, 20 stays 20, 100 gives 48.
    if (std::isnan(thickness)) {
        return kMinEraserRadius;
    }
    return std::clamp(thickness, kMinEraserRadius, kMaxEraserRadius);
}

}  // namespace corvane
