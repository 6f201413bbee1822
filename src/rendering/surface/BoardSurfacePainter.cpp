/*
 * Decides how much of the board one build of the surface shows, and hands that to the renderer.
 * The constructor does all the deciding: it fills in a missing trail, picks the content and
 * prepares the session to paint. After that paint() only forwards the prepared session with the
 * current options, and shouldRepaint() compares the raw inputs of two builds.
 */
#include "rendering/surface/BoardSurfacePainter.h"

#include <utility>

namespace corvane {

namespace {

BoardSurfaceContent contentFor(const BoardSurfacePainter::Inputs& inputs) {
    if (inputs.session == nullptr || inputs.session->visibility() == BoardVisibility::hidden) {
        return BoardSurfaceContent::nothing;
    }
    if (!inputs.nativeInkPaintingSuppressed) {
        return BoardSurfaceContent::everything;
    }
    // Reads the trail without a null check, so the constructor must put the empty trail in place
    // before it calls this.
    if (inputs.currentItem == nullptr && inputs.laserTrail->points().empty()) {
        return BoardSurfaceContent::nothing;
    }
    return BoardSurfaceContent::withoutStoredItems;
}

// Painters built without a trail share one empty trail, so that they compare as the same trail.
const std::shared_ptr<const LaserTrail>& sharedEmptyTrail() {
    static const std::shared_ptr<const LaserTrail> empty = LaserTrail::empty();
    return empty;
}

}  // namespace

BoardSurfacePainter::BoardSurfacePainter(Inputs inputs) : inputs_(std::move(inputs)) {
    if (inputs_.laserTrail == nullptr) {
        inputs_.laserTrail = sharedEmptyTrail();
    }
    content_ = contentFor(inputs_);
    switch (content_) {
        case BoardSurfaceContent::nothing:
            break;
        case BoardSurfaceContent::withoutStoredItems:
            // The copy drops the stored items but keeps the rest of the session, so the renderer
            // needs no special case for suppressed ink.
            paintedSession_ = inputs_.session->copyWith({.items = makeItemList({})});
            break;
        case BoardSurfaceContent::everything:
            paintedSession_ = inputs_.session;
            break;
    }
}

BoardSurfaceContent BoardSurfacePainter::content() const {
    return content_;
}

const BoardSessionPtr& BoardSurfacePainter::paintedSession() const {
    return paintedSession_;
}

BoardRenderOptions BoardSurfacePainter::renderOptions() const {
    return {.currentItem = inputs_.currentItem,
            .fadingInkLifetime = inputs_.fadingInkLifetime,
            .laserTrail = inputs_.laserTrail,
            .laserTrailLifetime = inputs_.laserTrailLifetime};
}

void BoardSurfacePainter::paint(BoardCanvas& canvas, CanvasSize size) const {
    // Null exactly when the content is `nothing`.
    if (paintedSession_ == nullptr) {
        return;
    }
    inputs_.renderer.paint(canvas, size, *paintedSession_, inputs_.now, renderOptions());
}

bool BoardSurfacePainter::shouldRepaint(const BoardSurfacePainter& old) const {
    // The content and the painted session follow from these inputs alone, so they need no
    // comparison of their own.
    return old.inputs_.session != inputs_.session ||
           old.inputs_.currentItem != inputs_.currentItem || old.inputs_.now != inputs_.now ||
           old.inputs_.laserTrail != inputs_.laserTrail ||
           old.inputs_.laserTrailLifetime != inputs_.laserTrailLifetime ||
           old.inputs_.fadingInkLifetime != inputs_.fadingInkLifetime ||
           !(old.inputs_.renderer == inputs_.renderer) ||
           old.inputs_.nativeInkPaintingSuppressed != inputs_.nativeInkPaintingSuppressed;
}

}  // namespace corvane
