#pragma once

#include "board/BoardCommand.h"
#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/BoardState.h"
#include "tools/ToolKind.h"

namespace corvane {

// The one owner of the board page's current session. Every change goes through an operation
// here, which keeps the next session and returns it; an operation with nothing to change keeps
// and returns the very same session object, so callers can tell "changed" by identity. Readers
// take `session()` afresh after every change and never keep their own copy across one.
class BoardSessionController {
  public:
    // `initial` must not be null.
    explicit BoardSessionController(BoardSessionPtr initial);

    const BoardSessionPtr& session() const { return session_; }

    const BoardSessionPtr& apply(const BoardCommand& command);
    // Adds the finished item through the add command of its kind (one undo step); a null item
    // changes nothing.
    const BoardSessionPtr& commit(const BoardItemPtr& item);
    // All items in one undo step; nothing on an empty board.
    const BoardSessionPtr& clear();
    const BoardSessionPtr& undo();
    const BoardSessionPtr& redo();
    // Neither takes an undo snapshot.
    const BoardSessionPtr& selectTool(ToolKind tool);
    const BoardSessionPtr& selectBackground(BoardBackgroundMode mode);
    // Shown or hidden, idle either way, return mode cleared.
    const BoardSessionPtr& setVisibility(bool visible);
    // On: visible and pointer while availability is normal, else visible and idle. Off: shown.
    const BoardSessionPtr& setPointerMode(bool enabled);
    const BoardSessionPtr& startTemporaryAnnotating();
    const BoardSessionPtr& finishTemporaryAnnotating();
    const BoardSessionPtr& recoverToVisibleIdle();
    const BoardSessionPtr& restoreAfterFailedInteraction(const BoardState& previous);
    // Puts a loaded board in place as it is: no command runs and no snapshot of the old board is
    // taken. A null session changes nothing.
    const BoardSessionPtr& replace(BoardSessionPtr session);

  private:
    // Keeps `next` unless it differs from the current session only by being a new object.
    const BoardSessionPtr& keepChanged(BoardSessionPtr next);

    BoardSessionPtr session_;
};

}  // namespace corvane
