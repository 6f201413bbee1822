/*
 * Builds the board to show after a load by laying the current session's host-bound state over a
 * copy of the loaded one.
 */
#include "app/controllers/SessionLoadRule.h"

namespace corvane {

BoardSessionPtr sessionAfterLoad(const BoardSession& current, const BoardSession& loaded) {
    BoardSessionChanges kept{.visibility = current.visibility(),
                             .interactionMode = current.interactionMode(),
                             .availability = current.availability()};
    if (current.temporaryReturnMode()) {
        kept.temporaryReturnMode = current.temporaryReturnMode();
    } else {
        // Leaving the field unset would let the loaded session's return mode through, so its
        // absence must be requested.
        kept.clearTemporaryReturnMode = true;
    }
    return loaded.copyWith(kept);
}

}  // namespace corvane
