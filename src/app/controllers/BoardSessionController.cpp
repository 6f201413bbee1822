/*
 * Holds the current board session and replaces it with the result of commands, history steps and
 * state transitions. Most changes pass through `keepChanged`, which keeps the old object when the
 * new one says the same, so a changed pointer signals a change; `replace` bypasses that test. The
 * methods return a reference to the member itself, so a caller that needs one particular session
 * across later changes must copy the pointer.
 */
#include "app/controllers/BoardSessionController.h"

#include <memory>
#include <utility>

#include "board/BoardStateTransitions.h"

namespace corvane {
namespace {

// Transitions and tool or background changes always build a new session object; these are the
// fields they touch. Items and histories are compared by identity, as the session does.
bool sameContent(const BoardSession& a, const BoardSession& b) {
    // A field added to the session must be compared here as well, or a change to that field alone
    // would be taken for no change and dropped.
    return a.visibility() == b.visibility() && a.interactionMode() == b.interactionMode() &&
           a.availability() == b.availability() && a.backgroundMode() == b.backgroundMode() &&
           a.currentTool() == b.currentTool() &&
           a.temporaryReturnMode() == b.temporaryReturnMode() && a.itemList() == b.itemList() &&
           a.undoSnapshots().isSameStack(b.undoSnapshots()) &&
           a.redoSnapshots().isSameStack(b.redoSnapshots());
}

}  // namespace

// A null start becomes a new board and later nulls are refused, which is why the methods use
// `session_` without a null test.
BoardSessionController::BoardSessionController(BoardSessionPtr initial)
    : session_(initial ? std::move(initial) : BoardSession::newBoard()) {}

const BoardSessionPtr& BoardSessionController::keepChanged(BoardSessionPtr next) {
    // Choosing the tool already in use builds a new object with equal content; it is discarded and
    // the old pointer stays. A null result also leaves the session as it was.
    if (next && next != session_ && !sameContent(*next, *session_)) {
        session_ = std::move(next);
    }
    return session_;
}

const BoardSessionPtr& BoardSessionController::apply(const BoardCommand& command) {
    return keepChanged(command.apply(session_));
}

const BoardSessionPtr& BoardSessionController::commit(const BoardItemPtr& item) {
    if (!item) {
        return session_;
    }
    // The casts are unchecked, so `kind()` must tell the item's true type.
    switch (item->kind()) {
        case BoardItemKind::stroke:
            return apply(AddStrokeCommand(std::static_pointer_cast<const StrokeItem>(item)));
        case BoardItemKind::shape:
            return apply(AddShapeCommand(std::static_pointer_cast<const ShapeItem>(item)));
        case BoardItemKind::textAnnotation:
            return apply(
                AddTextAnnotationCommand(std::static_pointer_cast<const TextAnnotationItem>(item)));
        // Handled by the return after the switch, where a kind without its own case would end too
        // and be cast to a marker.
        case BoardItemKind::numberedMarker:
            break;
    }
    return apply(
        AddNumberedMarkerCommand(std::static_pointer_cast<const NumberedMarkerItem>(item)));
}

const BoardSessionPtr& BoardSessionController::clear() {
    return apply(*ClearBoardCommand::instance());
}

const BoardSessionPtr& BoardSessionController::undo() {
    return keepChanged(session_->undo());
}

const BoardSessionPtr& BoardSessionController::redo() {
    return keepChanged(session_->redo());
}

const BoardSessionPtr& BoardSessionController::selectTool(ToolKind tool) {
    return keepChanged(session_->copyWith({.currentTool = tool}));
}

const BoardSessionPtr& BoardSessionController::selectBackground(BoardBackgroundMode mode) {
    return keepChanged(session_->copyWith({.backgroundMode = mode}));
}

const BoardSessionPtr& BoardSessionController::setVisibility(bool visible) {
    return keepChanged(visible ? BoardStateTransitions::show(session_)
                               : BoardStateTransitions::hide(session_));
}

const BoardSessionPtr& BoardSessionController::setPointerMode(bool enabled) {
    // Leaving pointer mode uses the same transition as `setVisibility(true)`, so calling this with
    // false on a hidden board asks to show it.
    return keepChanged(enabled ? BoardStateTransitions::enterPointerMode(session_)
                               : BoardStateTransitions::show(session_));
}

const BoardSessionPtr& BoardSessionController::startTemporaryAnnotating() {
    return keepChanged(BoardStateTransitions::startTemporaryAnnotating(session_));
}

const BoardSessionPtr& BoardSessionController::finishTemporaryAnnotating() {
    return keepChanged(BoardStateTransitions::finishTemporaryAnnotating(session_));
}

const BoardSessionPtr& BoardSessionController::recoverToVisibleIdle() {
    return keepChanged(BoardStateTransitions::recoverToVisibleIdle(session_));
}

const BoardSessionPtr& BoardSessionController::restoreAfterFailedInteraction(
    const BoardState& previous) {
    // `previous` comes from the caller, since the session may already have moved on from the state
    // to go back to.
    return keepChanged(BoardStateTransitions::restoreAfterFailedInteraction(session_, previous));
}

const BoardSessionPtr& BoardSessionController::replace(BoardSessionPtr session) {
    if (session) {
        // Takes the new object even if its content equals the old, so here the pointer can change
        // without a visible difference.
        session_ = std::move(session);
    }
    return session_;
}

}  // namespace corvane
