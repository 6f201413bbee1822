/*
 * Keeps the board's short-lived effects moving and reports whether more ticks are needed. The
 * laser trail and the click highlights are held here as shared objects that are replaced rather
 * than changed, while fading strokes live in the session and are reached through the controller
 * passed to tick. No clock is read: callers supply each time, and it should come from one source,
 * since expiry compares them.
 */
#include "app/controllers/BoardEffectsController.h"

#include <algorithm>
#include <utility>

#include "board/BoardCommand.h"
#include "board/FadingInkLifecycle.h"

namespace corvane {
namespace {

// Both tests are needed: the tool alone does not prove that the item is a stroke.
bool isFadingStroke(const BoardItem& item) {
    return item.tool() == ToolKind::fadingPen && item.asStroke() != nullptr;
}

// Asks about expiry with the same lifetime and time that tick gives to the expiry command, so the
// two agree on what is still alive.
bool hasLiveFadingInk(const BoardSession& session, Duration lifetime, Instant now) {
    return std::any_of(session.items().begin(), session.items().end(),
                       [&](const BoardItemPtr& item) {
                           const StrokeItem* stroke = item->asStroke();
                           return stroke != nullptr && isFadingStroke(*item) &&
                                  !FadingInkLifecycle::isExpired(*stroke, lifetime, now);
                       });
}

}  // namespace

BoardEffectsController::BoardEffectsController()
    : laserTrail_(LaserTrail::empty()), effectState_(PresentationEffectState::initial()) {}

void BoardEffectsController::setSettings(const PresentationEffectSettings& settings) {
    effectState_ = effectState_->copyWith({.settings = settings});
}

void BoardEffectsController::addLaserPoint(BoardPoint point, Instant time, std::string trailId) {
    laserTrail_ = laserTrail_->addPoint(point, time, std::move(trailId));
}

bool BoardEffectsController::registerClick(BoardPoint point, Instant time) {
    PresentationEffectStatePtr next = effectState_->registerClick(point, time);
    // Compares pointers, not contents: getting the same object back means the click changed
    // nothing, and the caller is told false.
    if (next == effectState_) {
        return false;
    }
    effectState_ = std::move(next);
    return true;
}

// Expiry runs before the result is worked out, so what has just ended does not ask for another
// tick. The item still being drawn is checked separately and counts whatever its age, because the
// session's items may not include it yet.
bool BoardEffectsController::tick(const BoardEffectsTick& input,
                                  BoardSessionController& sessionController) {
    // 1. Laser points; the trail only ever loses points here, so an equal size means no change.
    auto pruned = laserTrail_->pruneExpired(input.laserTrailLifetime, input.now);
    if (pruned->points().size() != laserTrail_->points().size()) {
        laserTrail_ = std::move(pruned);
    }
    // 2. Click highlights.
    effectState_ = effectState_->pruneExpired(input.now);
    // 3. Fading ink.
    const BoardSessionPtr& session =
        sessionController.apply(ExpireFadingInkCommand(input.now, input.fadingInkLifetime));
    // 4. Whether anything still animates.
    return !laserTrail_->points().empty() || effectState_->hasActiveClickHighlights(input.now) ||
           (input.currentItem && isFadingStroke(*input.currentItem)) ||
           hasLiveFadingInk(*session, input.fadingInkLifetime, input.now);
}

}  // namespace corvane
