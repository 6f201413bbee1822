#pragma once

#include "board/BoardSession.h"
#include "board/BoardState.h"

namespace corvane {

// The fixed state changes the session controller applies when the presenter shows or hides the
// board, toggles pointer mode or holds the hold key, and when a host interaction fails. Each
// changes only the three state values and the return mode; items, histories, background and
// tool are carried over.
class BoardStateTransitions {
  public:
    BoardStateTransitions() = delete;

    // Visible and idle; no return mode.
    static BoardSessionPtr show(const BoardSessionPtr& session);
    // Hidden and idle; no return mode.
    static BoardSessionPtr hide(const BoardSessionPtr& session);
    // Visible and in pointer mode while availability is normal, else visible and idle.
    static BoardSessionPtr enterPointerMode(const BoardSessionPtr& session);
    // Visible and annotating, remembering pointer when it came from pointer mode and idle
    // otherwise; the very same session unless availability is normal.
    static BoardSessionPtr startTemporaryAnnotating(const BoardSessionPtr& session);
    // Visible and back in the remembered mode (idle when none).
    static BoardSessionPtr finishTemporaryAnnotating(const BoardSessionPtr& session);
    // Visible, idle and normal: the only way out of a degraded availability.
    static BoardSessionPtr recoverToVisibleIdle(const BoardSessionPtr& session);
    // Back to the previous visibility, pointer if the previous mode was pointer (else idle), and
    // suspended unless availability is already permissionBlocked or hotkeyUnavailable.
    static BoardSessionPtr restoreAfterFailedInteraction(const BoardSessionPtr& session,
                                                         const BoardState& previous);
};

}  // namespace corvane
