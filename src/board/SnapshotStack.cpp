#include "board/SnapshotStack.h"

#include <algorithm>

namespace corvane {

SnapshotStack::Node::~Node() {
    // Releasing the chain node by node keeps the stack depth flat however long the history is;
    // the default recursive release would overflow the call stack on very long histories.
    std::shared_ptr<const Node> next = std::move(below);
    while (next && next.use_count() == 1) {
        std::shared_ptr<const Node> after = std::move(next->below);
        next.reset();
        next = std::move(after);
    }
}

SnapshotStack SnapshotStack::push(SharedItemList items) const {
    return SnapshotStack(std::make_shared<const Node>(std::move(items), top_, size() + 1));
}

SnapshotStack SnapshotStack::pop() const {
    return top_ ? SnapshotStack(top_->below) : *this;
}

std::vector<SharedItemList> SnapshotStack::toVector() const {
    std::vector<SharedItemList> snapshots;
    snapshots.reserve(size());
    for (const Node* node = top_.get(); node != nullptr; node = node->below.get()) {
        snapshots.push_back(node->items);
    }
    std::reverse(snapshots.begin(), snapshots.end());
    return snapshots;
}

SnapshotStack SnapshotStack::fromVector(const std::vector<SharedItemList>& snapshots) {
    SnapshotStack stack;
    for (const SharedItemList& items : snapshots) {
        stack = stack.push(items);
    }
    return stack;
}

}  // namespace corvane
