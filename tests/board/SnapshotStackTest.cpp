/*
 * Checks SnapshotStack as an immutable stack: push and pop return new stacks and leave the one
 * they were called on unchanged, with the entries below shared.
 */
#include "board/SnapshotStack.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SnapshotStackTest, PushAndPopShareTheStackBelow) {
    const SharedItemList first = makeItemList({});
    const SharedItemList second = makeItemList({});
    const SnapshotStack one = SnapshotStack{}.push(first);
    const SnapshotStack two = one.push(second);

    EXPECT_EQ(two.size(), 2U);
    EXPECT_EQ(two.top(), second);
    EXPECT_TRUE(two.pop().isSameStack(one));
    EXPECT_EQ(one.size(), 1U);
    EXPECT_EQ(two.toVector(), (std::vector<SharedItemList>{first, second}));
    // Popping an empty stack gives an empty stack again.
    EXPECT_TRUE(SnapshotStack{}.pop().empty());
}

TEST(SnapshotStackTest, AVeryLongHistoryIsReleasedWithoutExhaustingTheCallStack) {
    const SharedItemList items = makeItemList({});
    SnapshotStack stack;
    for (int i = 0; i < 500'000; ++i) {
        stack = stack.push(items);
    }
    // Releasing the newest entries must stop at the part another stack still holds.
    const SnapshotStack olderPart = stack.pop().pop();
    stack = SnapshotStack{};
    // 500'000 pushes less two pops. These entries go together when olderPart leaves scope, as no
    // other stack holds them by then.
    EXPECT_EQ(olderPart.size(), 499'998U);
    EXPECT_EQ(olderPart.toVector().size(), 499'998U);
    EXPECT_EQ(olderPart.top(), items);
}

}  // namespace
}  // namespace corvane
