#pragma once

#include <memory>
#include <optional>
#include <string>

#include "board/BoardState.h"
#include "board/ItemList.h"
#include "board/SnapshotStack.h"
#include "tools/ToolKind.h"

namespace corvane {

class BoardSession;
using BoardSessionPtr = std::shared_ptr<const BoardSession>;

// The fields `BoardSession::copyWith` replaces; what is not given keeps its value. A null `items`
// counts as not given. The return mode can only be removed through `clearTemporaryReturnMode`,
// which wins over a given `temporaryReturnMode`.
struct BoardSessionChanges {
    std::optional<BoardVisibility> visibility{};
    std::optional<InteractionMode> interactionMode{};
    std::optional<AvailabilityState> availability{};
    std::optional<BoardBackgroundMode> backgroundMode{};
    std::optional<ToolKind> currentTool{};
    SharedItemList items{};
    std::optional<SnapshotStack> undoSnapshots{};
    std::optional<SnapshotStack> redoSnapshots{};
    std::optional<InteractionMode> temporaryReturnMode{};
    bool clearTemporaryReturnMode = false;
};

// The factor given to `rescaleCoordinates` was zero, negative, infinite or not a number.
struct InvalidArgumentError {
    std::string argumentName;  // "factor"
    std::string message;       // "Must be positive and finite"
    double invalidValue;
};

// The result of `rescaleCoordinates`: the rescaled session, or on failure the unchanged session
// and the error.
struct BoardRescaleResult {
    BoardSessionPtr session;
    std::optional<InvalidArgumentError> error;

    bool ok() const { return !error.has_value(); }
};

// The one value that describes a board at a moment: state, background, current tool, items and
// undo history. Immutable and compared by identity: every change returns a new session, and an
// operation with nothing to change returns the very pointer it was called on. Sessions, snapshots
// and item lists share item objects, never copies. Always held as `BoardSessionPtr`.
class BoardSession : public std::enable_shared_from_this<BoardSession> {
    struct Key {
        explicit Key() = default;
    };

  public:
    // A new board: visible, idle, normal, transparent, pen, no items, no history, no return mode.
    static BoardSessionPtr newBoard();

    BoardSession(Key, BoardVisibility visibility, InteractionMode interactionMode,
                 AvailabilityState availability, BoardBackgroundMode backgroundMode,
                 ToolKind currentTool, SharedItemList items, SnapshotStack undoSnapshots,
                 SnapshotStack redoSnapshots, std::optional<InteractionMode> temporaryReturnMode);

    BoardVisibility visibility() const { return visibility_; }
    InteractionMode interactionMode() const { return interactionMode_; }
    AvailabilityState availability() const { return availability_; }
    BoardBackgroundMode backgroundMode() const { return backgroundMode_; }
    ToolKind currentTool() const { return currentTool_; }
    // In painting order, the oldest first.
    const ItemList& items() const { return *items_; }
    // The same list as a shared object, for callers that keep or compare it.
    const SharedItemList& itemList() const { return items_; }
    // Earlier item lists, the most recent on top.
    const SnapshotStack& undoSnapshots() const { return undoSnapshots_; }
    // Undone item lists, the most recent undo on top.
    const SnapshotStack& redoSnapshots() const { return redoSnapshots_; }
    // The mode to go back to when temporary annotating ends; absent outside it.
    std::optional<InteractionMode> temporaryReturnMode() const { return temporaryReturnMode_; }

    // The session's visibility, interaction mode and availability.
    BoardState state() const;
    bool canUndo() const { return !undoSnapshots_.empty(); }
    bool canRedo() const { return !redoSnapshots_.empty(); }

    // Always a new session with the given fields replaced.
    BoardSessionPtr copyWith(const BoardSessionChanges& changes) const;

    // The single place where undo snapshots are taken. The same session when `items` holds the
    // identical item objects in the same order; otherwise a session with these items, the old
    // items pushed onto the undo snapshots and no redo snapshots. A shared list is kept as it is
    // (no copy), so its owner must not change it afterwards; a null list counts as empty.
    BoardSessionPtr replaceItems(SharedItemList items) const;
    BoardSessionPtr replaceItems(ItemList items) const;

    // Restore the previous (or undone) item list; the same session when there is none. Only the
    // items and the two histories change.
    BoardSessionPtr undo() const;
    BoardSessionPtr redo() const;

    // Multiplies every coordinate and size of the items and of every snapshot by `factor`,
    // scaling each distinct item object once and sharing the copy wherever the item stood. The
    // same session for a factor of exactly 1.0; an error and the unchanged session for a factor
    // that is not positive and finite. No snapshot is taken.
    BoardRescaleResult rescaleCoordinates(double factor) const;

  private:
    BoardVisibility visibility_;
    InteractionMode interactionMode_;
    AvailabilityState availability_;
    BoardBackgroundMode backgroundMode_;
    ToolKind currentTool_;
    SharedItemList items_;
    SnapshotStack undoSnapshots_;
    SnapshotStack redoSnapshots_;
    std::optional<InteractionMode> temporaryReturnMode_;
};

}  // namespace corvane
