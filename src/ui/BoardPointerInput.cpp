/*
 * Turns pointer events on the board into drawing gestures, click effects and a tracked mouse
 * cursor. A down stores the pointer's id and begins a draft through the tool input, a move feeds
 * that draft, and an up commits it and releases the id. While a hold start is pending, these three
 * and cancel queue themselves in deferred_ and do nothing else. Cursor state travels in two steps:
 * events write cursorTracked_, and publishCursorVisual copies it to cursorVisual_ and reports the
 * change. The event handlers return at once when the page is no longer alive.
 */
#include "ui/BoardPointerInput.h"

#include <utility>

namespace corvane {

namespace {

BoardPoint boardPoint(QPointF position) {
    return {position.x(), position.y()};
}

bool animatesWhileDrawn(ToolKind tool) {
    return tool == ToolKind::fadingPen || tool == ToolKind::laser;
}

}  // namespace

BoardPointerInput::BoardPointerInput(DrawingDraftController& draft, BoardAnnotationActions& actions,
                                     BoardEffectsController& effects, Page page)
    : draft_(draft),
      effects_(effects),
      toolInput_(draft, actions, effects),
      page_(std::move(page)) {}

bool BoardPointerInput::boardTakesInput() const {
    return session().visibility() == BoardVisibility::visible &&
           session().interactionMode() != InteractionMode::pointer;
}

bool BoardPointerInput::registerClick(QPointF point, Instant time) {
    return effects_.registerClick(boardPoint(point), time);
}

bool BoardPointerInput::commitDraft() {
    const BoardItemPtr item = draft_.item();
    const bool fading = item && page_.commit(item);
    draft_.clear();
    return fading;
}

void BoardPointerInput::down(const BoardPointerEvent& event, std::optional<Instant> receivedAt) {
    if (!page_.alive()) {
        return;
    }
    // Fixed before the event may be queued: a replayed down passes the stored time back in, so
    // clicks and samples keep the time the event arrived, not the time of the replay.
    const Instant time = receivedAt.value_or(page_.now());
    if (page_.holdPending()) {
        deferred_.push_back([this, event, time] { down(event, time); });
        return;
    }
    if (!boardTakesInput()) {
        // The board passes the pointer through, but cursor and click effects still follow it; no
        // draft begins and activePointer_ stays as it was.
        trackCursor(event, true);
        if (registerClick(event.position, time)) {
            page_.animate();
        }
        page_.requestRebuild();
        return;
    }
    bool wantsEffectTimer = false;
    if (activePointer_) {
        // The previous gesture never ended: it is kept before the new one starts.
        wantsEffectTimer = commitDraft();
        activePointer_.reset();
        toolInput_.clearLaserTrailId();
    }
    activePointer_ = event.pointerId;
    page_.clearCommitPreview();
    trackCursor(event, true);
    // registerClick stands first in the || so that it runs even when the flag is already true; the
    // other way round, short-circuiting would lose the click.
    wantsEffectTimer = registerClick(event.position, time) || wantsEffectTimer;
    const ToolKind tool = session().currentTool();
    // The sample lambda holds the event by reference, so it must not be kept beyond this call to
    // begin.
    toolInput_.begin(
        time, page_.beginTextEdit, boardPoint(event.position),
        [&event, time] { return event.sampleAt(time); }, page_.toolStyle(), tool);
    page_.requestRebuild();
    if (wantsEffectTimer || animatesWhileDrawn(tool)) {
        page_.animate();
    }
    page_.drawn("down");
}

void BoardPointerInput::move(const BoardPointerEvent& event, std::optional<Instant> receivedAt) {
    if (!page_.alive()) {
        return;
    }
    if (page_.holdPending()) {
        const Instant time = receivedAt.value_or(page_.now());
        deferred_.push_back([this, event, time] { move(event, time); });
        return;
    }
    if (activePointer_ != event.pointerId || !boardTakesInput()) {
        return;
    }
    const Instant time = receivedAt.value_or(page_.now());
    const ToolKind tool = session().currentTool();
    trackCursor(event, std::nullopt);
    toolInput_.move(time, boardPoint(event.position), event.sampleAt(time), page_.toolStyle(),
                    tool);
    page_.requestRebuild();
    if (animatesWhileDrawn(tool)) {
        page_.animate();
    }
    page_.drawn("move");
}

void BoardPointerInput::up(const BoardPointerEvent& event) {
    if (!page_.alive()) {
        return;
    }
    if (page_.holdPending()) {
        deferred_.push_back([this, event] { up(event); });
        return;
    }
    // A pointer that is not drawing can still have a press to release: down tracks one without
    // starting a gesture while the board takes no input.
    if (activePointer_ != event.pointerId) {
        if (!boardTakesInput()) {
            trackCursor(event, false);
            page_.requestRebuild();
        }
        return;
    }
    const ToolKind tool = session().currentTool();
    trackCursor(event, false);
    bool wantsEffectTimer = tool == ToolKind::fadingPen;
    if (shapeKindOfTool(tool)) {
        draft_.updateShapeEnd(boardPoint(event.position));
    }
    // commitDraft comes first in the || because the fading pen has already set the flag; reversed,
    // a fading stroke would not be committed.
    wantsEffectTimer = commitDraft() || wantsEffectTimer;
    activePointer_.reset();
    if (tool == ToolKind::laser) {
        toolInput_.clearLaserTrailId();
    }
    page_.requestRebuild();
    if (wantsEffectTimer) {
        page_.animate();
    }
    page_.drawn("up");
}

void BoardPointerInput::cancel(const BoardPointerEvent& event) {
    if (!page_.alive()) {
        return;
    }
    if (page_.holdPending()) {
        deferred_.push_back([this, event] { cancel(event); });
        return;
    }
    if (activePointer_ != event.pointerId) {
        return;
    }
    endGesture();
    page_.requestRebuild();
    publishCursorVisual();
}

void BoardPointerInput::hover(const BoardPointerEvent& event) {
    if (!page_.alive() || !event.isMouse()) {
        return;
    }
    if (page_.showsPresentationEffects() || boardTakesInput() || cursorTracked_.pressed) {
        trackCursor(event, std::nullopt);
    }
}

void BoardPointerInput::exit() {
    if (!page_.alive()) {
        return;
    }
    cursorTracked_.inside = false;
    cursorTracked_.pressed = false;
    page_.requestRebuild();
    publishCursorVisual();
}

void BoardPointerInput::dropGesture() {
    deferred_.clear();
    endGesture();
}

void BoardPointerInput::endGesture() {
    draft_.clear();
    activePointer_.reset();
    toolInput_.clearLaserTrailId();
    // Changes the tracked cursor only. cancel publishes it afterwards, and dropGesture leaves that
    // to its caller.
    cursorTracked_.pressed = false;
}

std::vector<std::function<void()>> BoardPointerInput::takeDeferredEvents() {
    std::vector<std::function<void()>> taken = std::move(deferred_);
    // A moved-from vector has unspecified content, so it is cleared explicitly before new events
    // are queued in it.
    deferred_.clear();
    return taken;
}

void BoardPointerInput::markCursorOutside() {
    cursorTracked_.inside = false;
}

void BoardPointerInput::trackCursor(const BoardPointerEvent& event, std::optional<bool> pressed) {
    if (!event.isMouse()) {
        return;
    }
    cursorTracked_.position = event.position;
    cursorTracked_.inside = true;
    // Without a value the earlier press state stays, as move and hover need.
    if (pressed) {
        cursorTracked_.pressed = *pressed;
    }
    publishCursorVisual();
}

void BoardPointerInput::publishCursorVisual() {
    // Equal snapshots are not reported, so repeated events at one position cause no cursorChanged.
    if (!page_.alive() || cursorTracked_ == cursorVisual_) {
        return;
    }
    cursorVisual_ = cursorTracked_;
    page_.cursorChanged();
}

bool BoardPointerInput::showsDrawingCursor() const {
    return boardTakesInput() && !cursorVisual_.pressed && cursorVisual_.inside &&
           cursorVisual_.position.has_value();
}

bool BoardPointerInput::showsPlatformPointer() const {
    return !boardTakesInput() || cursorTracked_.pressed;
}

}  // namespace corvane
