/*
 * Derives each next board session from the current one without altering it. replaceItems, undo,
 * redo and rescaleCoordinates build a changed result through copyWith, so the fields they don't
 * name carry over. The item list and the two snapshot stacks change together: an edit pushes the
 * old list for undo and drops redo, while undo and redo pass lists between the stacks. Rescaling
 * instead maps the list and both stacks through one SharingScaler, which keeps the history in the
 * same coordinates as the board.
 */
#include "board/BoardSession.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/BoardItemScale.h"

namespace corvane {
namespace {

// Maps item lists through the scaling, keyed by object identity, so that an item (or a chunk or
// a whole list) met several times is scaled once and shared by every place it stands.
class SharingScaler {
  public:
    explicit SharingScaler(double factor) : factor_(factor) {}

    SharedItemList scaleList(const SharedItemList& list) {
        // A fresh slot holds null until it is filled just below; a known list skips that and
        // returns its earlier result. The list must not be null, because it is dereferenced.
        auto [entry, inserted] = lists_.try_emplace(list.get());
        if (inserted) {
            entry->second = makeItemList(list->mappedSharing(
                chunks_, [this](const BoardItemPtr& item) { return scaleItem(item); }));
        }
        return entry->second;
    }

    SnapshotStack scaleStack(const SnapshotStack& stack) {
        std::vector<SharedItemList> snapshots = stack.toVector();
        for (SharedItemList& snapshot : snapshots) {
            snapshot = scaleList(snapshot);
        }
        return SnapshotStack::fromVector(snapshots);
    }

  private:
    BoardItemPtr scaleItem(const BoardItemPtr& item) {
        auto [entry, inserted] = items_.try_emplace(item.get());
        if (inserted) {
            entry->second = scaleBoardItem(*item, factor_);
        }
        return entry->second;
    }

    double factor_;
    // The keys are bare addresses that keep nothing alive, so the source items and lists must
    // outlive the scaler. An address freed and used again would yield the copy of another object.
    std::unordered_map<const BoardItem*, BoardItemPtr> items_;
    std::unordered_map<const ItemList*, SharedItemList> lists_;
    // Snapshots share chunks of items; their scaled lists share the scaled chunks.
    ItemList::ChunkMemo chunks_;
};

}  // namespace

BoardSessionPtr BoardSession::newBoard() {
    return std::make_shared<const BoardSession>(
        Key{}, BoardVisibility::visible, InteractionMode::idle, AvailabilityState::normal,
        BoardBackgroundMode::transparent, ToolKind::pen, makeItemList({}), SnapshotStack{},
        SnapshotStack{}, std::nullopt);
}

// A null list is turned into an empty one here, so items() can dereference items_ without a check.
BoardSession::BoardSession(Key, BoardVisibility visibility, InteractionMode interactionMode,
                           AvailabilityState availability, BoardBackgroundMode backgroundMode,
                           ToolKind currentTool, SharedItemList items, SnapshotStack undoSnapshots,
                           SnapshotStack redoSnapshots,
                           std::optional<InteractionMode> temporaryReturnMode)
    : visibility_(visibility),
      interactionMode_(interactionMode),
      availability_(availability),
      backgroundMode_(backgroundMode),
      currentTool_(currentTool),
      items_(items ? std::move(items) : makeItemList({})),
      undoSnapshots_(std::move(undoSnapshots)),
      redoSnapshots_(std::move(redoSnapshots)),
      temporaryReturnMode_(temporaryReturnMode) {}

BoardState BoardSession::state() const {
    return BoardState(visibility_, interactionMode_, availability_);
}

BoardSessionPtr BoardSession::copyWith(const BoardSessionChanges& changes) const {
    std::optional<InteractionMode> returnMode =
        changes.temporaryReturnMode ? changes.temporaryReturnMode : temporaryReturnMode_;
    if (changes.clearTemporaryReturnMode) {
        returnMode.reset();
    }
    // An optional that holds an empty stack counts as given, which is how replaceItems wipes the
    // redo history.
    return std::make_shared<const BoardSession>(
        Key{}, changes.visibility.value_or(visibility_),
        changes.interactionMode.value_or(interactionMode_),
        changes.availability.value_or(availability_),
        changes.backgroundMode.value_or(backgroundMode_),
        changes.currentTool.value_or(currentTool_), changes.items ? changes.items : items_,
        changes.undoSnapshots.value_or(undoSnapshots_),
        changes.redoSnapshots.value_or(redoSnapshots_), returnMode);
}

BoardSessionPtr BoardSession::replaceItems(SharedItemList items) const {
    // Must come before the comparison, which dereferences the list.
    if (!items) {
        items = makeItemList({});
    }
    // The pointer test settles the common shared case without walking the items.
    if (items == items_ || holdSameItems(*items, *items_)) {
        return shared_from_this();
    }
    // Redo is emptied because its lists follow from the state that this edit replaces.
    return copyWith({.items = std::move(items),
                     .undoSnapshots = undoSnapshots_.push(items_),
                     .redoSnapshots = SnapshotStack{}});
}

BoardSessionPtr BoardSession::replaceItems(ItemList items) const {
    // Checked before wrapping, so an unchanged list costs no new shared object.
    if (holdSameItems(items, *items_)) {
        return shared_from_this();
    }
    return replaceItems(makeItemList(std::move(items)));
}

BoardSessionPtr BoardSession::undo() const {
    if (undoSnapshots_.empty()) {
        return shared_from_this();
    }
    // With items C, undo A, B (B on top) and an empty redo, the result has items B, undo A and
    // redo C. A following redo() brings back exactly the starting lists.
    return copyWith({.items = undoSnapshots_.top(),
                     .undoSnapshots = undoSnapshots_.pop(),
                     .redoSnapshots = redoSnapshots_.push(items_)});
}

BoardSessionPtr BoardSession::redo() const {
    if (redoSnapshots_.empty()) {
        return shared_from_this();
    }
    return copyWith({.items = redoSnapshots_.top(),
                     .undoSnapshots = undoSnapshots_.push(items_),
                     .redoSnapshots = redoSnapshots_.pop()});
}

BoardRescaleResult BoardSession::rescaleCoordinates(double factor) const {
    // The isfinite test also turns away NaN.
    if (!std::isfinite(factor) || !(factor > 0.0)) {
        return {shared_from_this(),
                InvalidArgumentError{"factor", "Must be positive and finite", factor}};
    }
    if (factor == 1.0) {
        return {shared_from_this(), std::nullopt};
    }
    // One scaler must serve the list and both stacks. An item that stands on the board and in two
    // snapshots then becomes one new object, and comparisons by identity still recognise it after
    // an undo. Separate scalers would break that sharing.
    SharingScaler scaler(factor);
    SharedItemList items = scaler.scaleList(items_);
    SnapshotStack undo = scaler.scaleStack(undoSnapshots_);
    SnapshotStack redo = scaler.scaleStack(redoSnapshots_);
    return {copyWith({.items = std::move(items),
                      .undoSnapshots = std::move(undo),
                      .redoSnapshots = std::move(redo)}),
            std::nullopt};
}

}  // namespace corvane
