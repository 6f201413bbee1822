// The board page's pointer gestures and its drawn cursor.
#include <utility>

#include "rendering/surface/PresentationEffectsOverlay.h"
#include "ui/BoardDrawingCursor.h"
#include "ui/BoardInputLayer.h"
#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

BoardPoint boardPoint(QPointF position) {
    return {position.x(), position.y()};
}

bool isFadingStroke(const BoardItem& item) {
    return item.tool() == ToolKind::fadingPen && item.asStroke() != nullptr;
}

bool animatesWhileDrawn(ToolKind tool) {
    return tool == ToolKind::fadingPen || tool == ToolKind::laser;
}

}  // namespace

bool BoardShellPage::canHandleBoardInput() const {
    return session()->visibility() == BoardVisibility::visible &&
           session()->interactionMode() != InteractionMode::pointer;
}

bool BoardShellPage::shouldTrackCursorVisuals() const {
    return shouldShowPresentationEffects() || canHandleBoardInput();
}

bool BoardShellPage::commitBoardItem(const BoardItemPtr& item) {
    const BoardItemPtr committed = DrawingDraftController::committedSnapshot(item);
    sessionController_.commit(committed);
    nativeInk_.beginCommit(committed);
    return committed && isFadingStroke(*committed);
}

bool BoardShellPage::commitCurrentItem() {
    const BoardItemPtr item = drawingDraft_.item();
    const bool fading = item && commitBoardItem(item);
    drawingDraft_.clear();
    return fading;
}

bool BoardShellPage::registerPresentationClick(QPointF point, Instant time) {
    return effects_.registerClick(boardPoint(point), time);
}

void BoardShellPage::handlePointerDown(const BoardPointerEvent& event,
                                       std::optional<Instant> receivedAt) {
    if (!mounted()) {
        return;
    }
    const Instant time = receivedAt.value_or(now());
    if (interaction_->temporaryAnnotationPending()) {
        deferredPointerEvents_.push_back([this, event, time] { handlePointerDown(event, time); });
        return;
    }
    if (!canHandleBoardInput()) {
        trackCursorFromEvent(event, true);
        if (registerPresentationClick(event.position, time)) {
            ensureEffectTimer();
        }
        requestRebuild();
        return;
    }
    bool wantsEffectTimer = false;
    if (activePointer_) {
        // The previous gesture never ended: it is kept before the new one starts.
        wantsEffectTimer = commitCurrentItem();
        activePointer_.reset();
        toolInput_.clearLaserTrailId();
    }
    activePointer_ = event.pointerId;
    nativeInk_.clearCommitPreview();
    trackCursorFromEvent(event, true);
    wantsEffectTimer = registerPresentationClick(event.position, time) || wantsEffectTimer;
    const ToolKind tool = session()->currentTool();
    toolInput_.begin(
        time,
        [this](const std::shared_ptr<const TextAnnotationItem>& annotation) {
            beginTextAnnotationEdit(annotation);
        },
        boardPoint(event.position), [&event, time] { return event.sampleAt(time); }, toolStyle_,
        tool);
    requestRebuild();
    if (wantsEffectTimer || animatesWhileDrawn(tool)) {
        ensureEffectTimer();
    }
    scheduleDrawingLatencyEvent("down");
}

void BoardShellPage::handlePointerMove(const BoardPointerEvent& event,
                                       std::optional<Instant> receivedAt) {
    if (!mounted()) {
        return;
    }
    if (interaction_->temporaryAnnotationPending()) {
        const Instant time = receivedAt.value_or(now());
        deferredPointerEvents_.push_back([this, event, time] { handlePointerMove(event, time); });
        return;
    }
    if (activePointer_ != event.pointerId || !canHandleBoardInput()) {
        return;
    }
    const Instant time = receivedAt.value_or(now());
    const ToolKind tool = session()->currentTool();
    trackCursorFromEvent(event, std::nullopt);
    toolInput_.move(time, boardPoint(event.position), event.sampleAt(time), toolStyle_, tool);
    requestRebuild();
    if (animatesWhileDrawn(tool)) {
        ensureEffectTimer();
    }
    scheduleDrawingLatencyEvent("move");
}

void BoardShellPage::handlePointerUp(const BoardPointerEvent& event) {
    if (!mounted()) {
        return;
    }
    if (interaction_->temporaryAnnotationPending()) {
        deferredPointerEvents_.push_back([this, event] { handlePointerUp(event); });
        return;
    }
    if (activePointer_ != event.pointerId) {
        if (!canHandleBoardInput()) {
            trackCursorFromEvent(event, false);
            requestRebuild();
        }
        return;
    }
    const ToolKind tool = session()->currentTool();
    trackCursorFromEvent(event, false);
    bool wantsEffectTimer = tool == ToolKind::fadingPen;
    if (shapeKindOfTool(tool)) {
        drawingDraft_.updateShapeEnd(boardPoint(event.position));
    }
    if (const BoardItemPtr item = drawingDraft_.item()) {
        wantsEffectTimer = commitBoardItem(item) || wantsEffectTimer;
    }
    drawingDraft_.clear();
    activePointer_.reset();
    if (tool == ToolKind::laser) {
        toolInput_.clearLaserTrailId();
    }
    requestRebuild();
    if (wantsEffectTimer) {
        ensureEffectTimer();
    }
    scheduleDrawingLatencyEvent("up");
}

void BoardShellPage::handlePointerCancel(const BoardPointerEvent& event) {
    if (!mounted()) {
        return;
    }
    if (interaction_->temporaryAnnotationPending()) {
        deferredPointerEvents_.push_back([this, event] { handlePointerCancel(event); });
        return;
    }
    if (activePointer_ != event.pointerId) {
        return;
    }
    drawingDraft_.clear();
    activePointer_.reset();
    toolInput_.clearLaserTrailId();
    cursorTracked_.pressed = false;
    requestRebuild();
    publishCursorVisual();
}

void BoardShellPage::handleCursorHover(const BoardPointerEvent& event) {
    if (!mounted() || !event.isMouse()) {
        return;
    }
    if (shouldTrackCursorVisuals() || cursorTracked_.pressed) {
        trackCursorFromEvent(event, std::nullopt);
    }
}

void BoardShellPage::handleCursorExit() {
    if (!mounted()) {
        return;
    }
    cursorTracked_.inside = false;
    cursorTracked_.pressed = false;
    requestRebuild();
    publishCursorVisual();
}

void BoardShellPage::trackCursorFromEvent(const BoardPointerEvent& event,
                                          std::optional<bool> pressed) {
    if (!event.isMouse()) {
        return;
    }
    cursorTracked_.position = event.position;
    cursorTracked_.inside = true;
    if (pressed) {
        cursorTracked_.pressed = *pressed;
    }
    publishCursorVisual();
}

void BoardShellPage::publishCursorVisual() {
    if (!mounted()) {
        return;
    }
    if (cursorTracked_ == cursorVisual_) {
        return;
    }
    cursorVisual_ = cursorTracked_;
    updateCursorLayers();
}

bool BoardShellPage::shouldShowDrawingCursor() const {
    return canHandleBoardInput() && !cursorVisual_.pressed && cursorVisual_.inside &&
           cursorVisual_.position.has_value();
}

void BoardShellPage::updateCursorLayers() {
    if (session()->visibility() == BoardVisibility::hidden) {
        return;
    }
    // Only the two layers that show the cursor follow it; the rest waits for the next frame.
    std::optional<BoardPoint> position;
    if (cursorVisual_.position) {
        position = boardPoint(*cursorVisual_.position);
    }
    effectsOverlay_->setPainter(
        PresentationEffectsPainter(effects_.effectState(), now(), session()->interactionMode(),
                                   position, cursorVisual_.inside, cursorVisual_.pressed));
    std::optional<BoardDrawingCursorLook> look;
    if (shouldShowDrawingCursor()) {
        look = BoardDrawingCursorLook{.position = *cursorVisual_.position,
                                      .pressed = cursorVisual_.pressed,
                                      .tool = session()->currentTool(),
                                      .color = ArgbColor::fromStyleValue(toolStyle_->argbColor()),
                                      .thickness = toolStyle_->thickness()};
    }
    cursorLayer_->setLook(std::move(look));
    updateBoardMouseCursor();
}

void BoardShellPage::updateBoardMouseCursor() {
    // The drawn cursor stands in for the system pointer only while the board draws and no
    // button is down.
    const bool platformPointer = !canHandleBoardInput() || cursorTracked_.pressed;
    inputLayer_->setCursor(platformPointer ? Qt::ArrowCursor : Qt::BlankCursor);
}

}  // namespace corvane
