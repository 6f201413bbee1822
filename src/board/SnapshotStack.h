#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "board/ItemList.h"

namespace corvane {

// The undo or redo history of a board session: an immutable stack of earlier item lists, the most
// recent on top. Pushing and popping make new stacks in constant time that share everything below
// with the old one, so sessions can keep their histories without copying them. There is no bound.
class SnapshotStack {
  public:
    SnapshotStack() = default;

    bool empty() const { return top_ == nullptr; }
    std::size_t size() const { return top_ ? top_->depth : 0; }

    // The most recent snapshot; the stack must not be empty.
    const SharedItemList& top() const { return top_->items; }

    SnapshotStack push(SharedItemList items) const;
    // The stack without its top; an empty stack stays empty.
    SnapshotStack pop() const;

    // Every snapshot, the oldest first.
    std::vector<SharedItemList> toVector() const;
    // A stack of the given snapshots, the oldest first.
    static SnapshotStack fromVector(const std::vector<SharedItemList>& snapshots);

    // True when both are the very same stack (not merely equal contents).
    bool isSameStack(const SnapshotStack& other) const { return top_ == other.top_; }

  private:
    struct Node {
        Node(SharedItemList list, std::shared_ptr<const Node> next, std::size_t size)
            : items(std::move(list)), below(std::move(next)), depth(size) {}
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        SharedItemList items;
        // Mutable only so that the destructor can unlink a long chain without recursing.
        mutable std::shared_ptr<const Node> below;
        std::size_t depth;
    };

    explicit SnapshotStack(std::shared_ptr<const Node> top) : top_(std::move(top)) {}

    std::shared_ptr<const Node> top_;
};

}  // namespace corvane
