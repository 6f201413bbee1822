// The board page's side of pointer gestures, and its drawn cursor.
#include <utility>

#include "rendering/surface/PresentationEffectsOverlay.h"
#include "ui/BoardDrawingCursor.h"
#include "ui/BoardInputLayer.h"
#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

// Joins the page to pointer_, which receives the pointer events forwarded here and works on the
// page through the callbacks of pointerPage. A finished item comes back through commitBoardItem,
// which puts it into the session and starts its native ink commit. Cursor changes come back
// through updateCursorLayers, which refreshes the cursor's layers without requesting a rebuild.
bool isFadingStroke(const BoardItem& item) {
    return item.tool() == ToolKind::fadingPen && item.asStroke() != nullptr;
}

}  // namespace

BoardPointerInput::Page BoardShellPage::pointerPage() {
    // The callbacks read the page when they are called, so a new session or tool style is seen
    // without handing this structure over again. The explicit reference return types matter:
    // without them the first two lambdas would return copies.
    return {
        .session = [this]() -> const BoardSessionPtr& { return session(); },
        .toolStyle = [this]() -> const std::shared_ptr<const ToolStyle>& { return toolStyle_; },
        .holdPending = [this] { return interaction_->temporaryAnnotationPending(); },
        .showsPresentationEffects = [this] { return shouldShowPresentationEffects(); },
        .commit = [this](const BoardItemPtr& item) { return commitBoardItem(item); },
        .clearCommitPreview = [this] { nativeInk_.clearCommitPreview(); },
        .beginTextEdit =
            [this](const std::shared_ptr<const TextAnnotationItem>& annotation) {
                beginTextAnnotationEdit(annotation);
            },
        .animate = [this] { ensureEffectTimer(); },
        .requestRebuild = [this] { requestRebuild(); },
        .drawn = [this](const char* phase) { scheduleDrawingLatencyEvent(phase); },
        .cursorChanged = [this] { updateCursorLayers(); },
        .now = [this] { return now(); },
        .alive = mountedCheck(),
    };
}

void BoardShellPage::handlePointerDown(const BoardPointerEvent& event,
                                       std::optional<Instant> receivedAt) {
    pointer_.down(event, receivedAt);
}

void BoardShellPage::handlePointerMove(const BoardPointerEvent& event,
                                       std::optional<Instant> receivedAt) {
    pointer_.move(event, receivedAt);
}

void BoardShellPage::handlePointerUp(const BoardPointerEvent& event) {
    pointer_.up(event);
}

void BoardShellPage::handlePointerCancel(const BoardPointerEvent& event) {
    pointer_.cancel(event);
}

void BoardShellPage::handleCursorHover(const BoardPointerEvent& event) {
    pointer_.hover(event);
}

void BoardShellPage::handleCursorExit() {
    pointer_.exit();
}

bool BoardShellPage::commitBoardItem(const BoardItemPtr& item) {
    // One snapshot serves both the session and the native commit, so the two refer to the same
    // item whatever becomes of the draft.
    const BoardItemPtr committed = DrawingDraftController::committedSnapshot(item);
    sessionController_.commit(committed);
    nativeInk_.beginCommit(committed);
    // True just for a stroke of the fading pen; a null snapshot gives false.
    return committed && isFadingStroke(*committed);
}

void BoardShellPage::updateCursorLayers() {
    // A hidden board leaves its layers as they were.
    if (session()->visibility() == BoardVisibility::hidden) {
        return;
    }
    // Only the two layers that show the cursor follow it; the rest waits for the next frame.
    const CursorVisualSnapshot& cursor = pointer_.cursorVisual();
    // Stays empty while the pointer has no position, and the painter is given that absence rather
    // than a made-up point.
    std::optional<BoardPoint> position;
    if (cursor.position) {
        position = BoardPoint{cursor.position->x(), cursor.position->y()};
    }
    layers_.effects->setPainter(PresentationEffectsPainter(effects_.effectState(), now(),
                                                           session()->interactionMode(), position,
                                                           cursor.inside, cursor.pressed));
    std::optional<BoardDrawingCursorLook> look;
    // The position is dereferenced without a test, so showsDrawingCursor() may be true just while
    // the cursor has one. Otherwise the look stays empty, and the layer is handed no cursor to
    // draw.
    if (pointer_.showsDrawingCursor()) {
        look = BoardDrawingCursorLook{.position = *cursor.position,
                                      .pressed = cursor.pressed,
                                      .tool = session()->currentTool(),
                                      .color = ArgbColor::fromStyleValue(toolStyle_->argbColor()),
                                      .thickness = toolStyle_->thickness()};
    }
    layers_.cursor->setLook(std::move(look));
    // The platform arrow is blanked whenever pointer_ does not ask for it, so it does not appear
    // on top of a drawn cursor.
    layers_.input->setCursor(pointer_.showsPlatformPointer() ? Qt::ArrowCursor : Qt::BlankCursor);
}

}  // namespace corvane
