/*
 * Computes the session that follows a show, hide, pointer, annotating, recovery or failure event.
 * Each method reads what it needs from the given session and returns a copyWith result, except
 * that a refused start of annotating returns its argument. startTemporaryAnnotating stores the
 * return mode that finishTemporaryAnnotating later consumes; the other transitions clear it, so no
 * stale mode survives.
 */
#include "board/BoardStateTransitions.h"

namespace corvane {

BoardSessionPtr BoardStateTransitions::show(const BoardSessionPtr& session) {
    return session->copyWith({.visibility = BoardVisibility::visible,
                              .interactionMode = InteractionMode::idle,
                              .clearTemporaryReturnMode = true});
}

BoardSessionPtr BoardStateTransitions::hide(const BoardSessionPtr& session) {
    return session->copyWith({.visibility = BoardVisibility::hidden,
                              .interactionMode = InteractionMode::idle,
                              .clearTemporaryReturnMode = true});
}

BoardSessionPtr BoardStateTransitions::enterPointerMode(const BoardSessionPtr& session) {
    const bool allowed = session->availability() == AvailabilityState::normal;
    // A refused request still shows the board and leaves any annotating, with idle in place of
    // pointer.
    return session->copyWith(
        {.visibility = BoardVisibility::visible,
         .interactionMode = allowed ? InteractionMode::pointer : InteractionMode::idle,
         .clearTemporaryReturnMode = true});
}

BoardSessionPtr BoardStateTransitions::startTemporaryAnnotating(const BoardSessionPtr& session) {
    if (session->availability() != AvailabilityState::normal) {
        return session;
    }
    // Starting from pointer and then finishing leads back to pointer; starting from idle leads
    // back to idle.
    const InteractionMode returnMode = session->interactionMode() == InteractionMode::pointer
                                           ? InteractionMode::pointer
                                           : InteractionMode::idle;
    return session->copyWith({.visibility = BoardVisibility::visible,
                              .interactionMode = InteractionMode::temporaryAnnotating,
                              .temporaryReturnMode = returnMode});
}

BoardSessionPtr BoardStateTransitions::finishTemporaryAnnotating(const BoardSessionPtr& session) {
    // The mode is read from the old session before the copy drops it. Without a stored mode the
    // board ends up idle, and it becomes visible in either case.
    return session->copyWith(
        {.visibility = BoardVisibility::visible,
         .interactionMode = session->temporaryReturnMode().value_or(InteractionMode::idle),
         .clearTemporaryReturnMode = true});
}

BoardSessionPtr BoardStateTransitions::recoverToVisibleIdle(const BoardSessionPtr& session) {
    return session->copyWith({.visibility = BoardVisibility::visible,
                              .interactionMode = InteractionMode::idle,
                              .availability = AvailabilityState::normal,
                              .clearTemporaryReturnMode = true});
}

BoardSessionPtr BoardStateTransitions::restoreAfterFailedInteraction(const BoardSessionPtr& session,
                                                                     const BoardState& previous) {
    // Availability comes from the current session, not from `previous`, so a block found during
    // the interaction is not lost. For example, normal becomes suspended, while hotkeyUnavailable
    // stays.
    const AvailabilityState current = session->availability();
    const bool keepsDegradation = current == AvailabilityState::permissionBlocked ||
                                  current == AvailabilityState::hotkeyUnavailable;
    // A previous temporaryAnnotating falls back to idle, since BoardState carries no return mode
    // with which to finish it.
    return session->copyWith(
        {.visibility = previous.visibility(),
         .interactionMode = previous.interactionMode() == InteractionMode::pointer
                                ? InteractionMode::pointer
                                : InteractionMode::idle,
         .availability = keepsDegradation ? current : AvailabilityState::suspended,
         .clearTemporaryReturnMode = true});
}

}  // namespace corvane
