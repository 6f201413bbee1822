/*
 * Checks a list that keeps its items in chunks which several lists can share, so that undo
 * snapshots stay cheap. Each editing test looks at two things: the items read back in order, and
 * how many chunks the result still shares with its source. Plain vectors serve as the reference
 * for contents, and a size-based limit guards against lists breaking up into many small chunks.
 * The last test applies this to a whole session, following the sharing from snapshot to snapshot.
 */
#include "board/ItemList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "board/BoardCommand.h"
#include "board/BoardSession.h"
#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::makeMarker;
using testing::makeText;

// The tests below add offsets to iterators and subtract them, which needs random access even
// though the items do not lie in one block.
static_assert(std::random_access_iterator<ItemList::const_iterator>);

constexpr std::size_t kChunk = ItemList::kChunkCapacity;

// Each marker is its own object, so comparing pointers is enough to identify an item. They are 10
// apart on the x axis, which puts marker i at x = 10 * i.
std::vector<BoardItemPtr> markers(std::size_t count) {
    std::vector<BoardItemPtr> items;
    for (std::size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * 10.0;
        items.push_back(makeMarker({at, 0.0}, 2.0, 1.0, 1, "m" + std::to_string(i)));
    }
    return items;
}

std::vector<BoardItemPtr> asVector(const ItemList& list) {
    return {list.begin(), list.end()};
}

// Lists of N items must stay within 2N / capacity + 1 chunks, whatever edits made them.
void expectCompact(const ItemList& list) {
    // The limit allows chunks to be about half full on average: 4 * kChunk items may use up to 9
    // chunks. The extra one covers short lists, where the division gives 0.
    EXPECT_LE(list.chunkCount(), 2 * list.size() / kChunk + 1) << "size " << list.size();
}

TEST(ItemListTest, EveryWayOfBuildingReadsBackTheSameItemsAcrossChunkBoundaries) {
    // The sizes sit on and around the chunk limits, where a wrong split or an off-by-one in the
    // index arithmetic would show up.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1,
                                   2 * kChunk, 3 * kChunk + 7}) {
        SCOPED_TRACE(size);
        const std::vector<BoardItemPtr> items = markers(size);
        ItemList pushed;
        pushed.reserve(size);
        for (const BoardItemPtr& item : items) {
            pushed.push_back(item);
        }
        for (const ItemList& list :
             {ItemList(items), pushed, ItemList(items.begin(), items.end())}) {
            // A wrong size has to stop the test here, because the loop below indexes both
            // containers up to that size.
            ASSERT_EQ(list.size(), size);
            EXPECT_EQ(list.empty(), size == 0);
            EXPECT_EQ(asVector(list), items);
            EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(size));
            for (std::size_t i = 0; i < size; ++i) {
                ASSERT_EQ(list[i], items[i]) << i;
                ASSERT_EQ(*(list.begin() + static_cast<std::ptrdiff_t>(i)), items[i]) << i;
            }
            EXPECT_EQ(std::vector<BoardItemPtr>(list.begin(), list.end()), items);
            EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), items.rbegin(), items.rend()));
            if (size > 0) {
                EXPECT_EQ(list.front(), items.front());
                EXPECT_EQ(list.back(), items.back());
                // Stepping over all items must land on the very position that end() reports, also
                // when the last chunk is exactly full.
                EXPECT_EQ(list.begin() + static_cast<std::ptrdiff_t>(size), list.end());
            }
            expectCompact(list);
        }
    }
}

TEST(ItemListTest, FilteringKeepsTheOrderAndSharesEveryUntouchedChunk) {
    constexpr std::size_t kSize = 4 * kChunk;
    struct Case {
        const char* name;
        std::size_t firstRemoved;
        std::size_t endRemoved;  // one past the last removed index
    };
    const Case cases[] = {
        {"nothing", 0, 0},
        {"the first item", 0, 1},
        {"the last item", kSize - 1, kSize},
        {"the last of a chunk", kChunk - 1, kChunk},
        {"the first of a chunk", kChunk, kChunk + 1},
        {"a run across three chunks", kChunk / 2, 2 * kChunk + kChunk / 2},
        {"a whole chunk", kChunk, 2 * kChunk},
        {"everything", 0, kSize},
    };
    const std::vector<BoardItemPtr> items = markers(kSize);
    const ItemList list(items);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t seen = 0;
        const ItemList kept = list.filtered([&](const BoardItemPtr& item) {
            // The predicate has to see each item once and in order. The running count relies on
            // this, as it stands in for the index that the predicate is not given.
            EXPECT_EQ(item, items[seen]);
            const bool removed = seen >= c.firstRemoved && seen < c.endRemoved;
            ++seen;
            return !removed;
        });
        EXPECT_EQ(seen, kSize);

        std::vector<BoardItemPtr> expected = items;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(c.firstRemoved),
                       expected.begin() + static_cast<std::ptrdiff_t>(c.endRemoved));
        EXPECT_EQ(asVector(kept), expected);
        expectCompact(kept);

        // Counts the chunks from the first to the last removed index. The run from kChunk / 2 up
        // to 2 * kChunk + kChunk / 2 touches chunks 0, 1 and 2, so one of four stays shared. An
        // empty range is handled apart because endRemoved - 1 would wrap around at zero.
        const std::size_t chunksTouched =
            c.endRemoved == c.firstRemoved
                ? 0
                : (c.endRemoved - 1) / kChunk - c.firstRemoved / kChunk + 1;
        EXPECT_EQ(kept.sharedChunkCount(list), list.chunkCount() - chunksTouched);
    }
}

TEST(ItemListTest, RemovingItemsOneByOneNeverFragmentsTheList) {
    ItemList list(markers(10 * kChunk));
    // A fixed scatter of positions, so that removals land all over the list.
    std::size_t position = 7;
    while (list.size() > 3) {
        // The remainder keeps the position inside the shrinking list, so each round removes
        // exactly one item. The sequence is fixed, which makes a failure repeatable.
        position = (position * 31 + 17) % list.size();
        std::size_t index = 0;
        const ItemList next =
            list.filtered([&](const BoardItemPtr&) { return index++ != position; });
        ASSERT_EQ(next.size(), list.size() - 1);
        // One removal may cost at most two chunks: the one that held the item and one neighbour
        // joined with it to keep the list compact. Adding 2 on the left avoids an unsigned
        // subtraction that could wrap.
        EXPECT_GE(next.sharedChunkCount(list) + 2, list.chunkCount());
        expectCompact(next);
        list = next;
    }
}

TEST(ItemListTest, ReplacementsSwapOnlyTheGivenItemsAndShareTheOtherChunks) {
    const std::vector<BoardItemPtr> items = markers(3 * kChunk);
    const ItemList list(items);
    const BoardItemPtr newcomer = makeText({0, 0}, "new", 12);
    // One index in each of the three chunks, at the outer edges and at a boundary, so every chunk
    // has to be rebuilt and none remains shared.
    const std::vector<std::size_t> replacedAt = {0, kChunk, 3 * kChunk - 1};

    const ItemList changed = list.withReplacements([&](const BoardItemPtr& item) {
        const bool replace = std::any_of(replacedAt.begin(), replacedAt.end(),
                                         [&](std::size_t i) { return items[i] == item; });
        // A null result means "keep this item", so null never enters the list as a replacement.
        return replace ? newcomer : BoardItemPtr();
    });

    std::vector<BoardItemPtr> expected = items;
    for (const std::size_t i : replacedAt) {
        expected[i] = newcomer;
    }
    EXPECT_EQ(asVector(changed), expected);
    EXPECT_EQ(changed.sharedChunkCount(list), 0U);

    // When the callback replaces nothing, all chunks must be shared, so a pass without changes
    // costs no copies of chunks.
    const ItemList untouched =
        list.withReplacements([](const BoardItemPtr&) { return BoardItemPtr(); });
    EXPECT_EQ(untouched.sharedChunkCount(list), list.chunkCount());
    EXPECT_EQ(untouched, list);
}

TEST(ItemListTest, AppendingToACopyLeavesTheOriginalAsItWas) {
    const std::vector<BoardItemPtr> items = markers(kChunk + 3);
    const ItemList original(items);
    ItemList longer = original;
    longer.push_back(items.front());

    EXPECT_EQ(asVector(original), items);
    ASSERT_EQ(longer.size(), items.size() + 1);
    EXPECT_EQ(longer.back(), items.front());
    // The last chunk has only 3 items and takes the new one, so it is copied first because the
    // original still uses it. The full chunk before it stays shared.
    EXPECT_EQ(longer.sharedChunkCount(original), original.chunkCount() - 1);
}

TEST(ItemListTest, ListsAreEqualWhenTheyHoldTheSameObjectsInTheSameOrder) {
    const std::vector<BoardItemPtr> items = markers(2 * kChunk + 5);
    const ItemList list(items);
    // The same items in another chunk layout: equality does not depend on how a list is held.
    std::size_t index = 0;
    const ItemList withoutFirst = list.filtered([&](const BoardItemPtr&) { return index++ != 0; });
    // Starting with a chunk for one item and pushing the rest builds the list by another route
    // than the constructor that takes a vector.
    ItemList relaid{items.front()};
    for (const BoardItemPtr& item : withoutFirst) {
        relaid.push_back(item);
    }
    std::vector<BoardItemPtr> swapped = items;
    std::swap(swapped[kChunk], swapped[kChunk + 1]);
    std::vector<BoardItemPtr> copiedItem = items;
    // Has the same position, id and other arguments as items[3] but is a different object, so the
    // lists must differ: equality looks at identity, not at values.
    copiedItem[3] = makeMarker({30.0, 0.0}, 2.0, 1.0, 1, "m3");

    EXPECT_EQ(list, list);
    EXPECT_EQ(list, ItemList(items));
    EXPECT_EQ(relaid, list);
    EXPECT_TRUE(holdSameItems(relaid, list));
    EXPECT_NE(list, ItemList(swapped));
    EXPECT_NE(list, ItemList(copiedItem));
    EXPECT_NE(list, withoutFirst);
    EXPECT_EQ(ItemList{}, ItemList(std::vector<BoardItemPtr>{}));
    EXPECT_NE(ItemList{}, list);
}

// Walks the session from its oldest snapshot to its items and counts the chunks each list does
// not share with the one before it.
std::vector<std::size_t> newChunksPerStep(const BoardSessionPtr& session) {
    // The snapshots come oldest first, so with the current list added at the end, neighbours in
    // the vector are one edit apart. The oldest list has no predecessor and gets no entry.
    std::vector<SharedItemList> lists = session->undoSnapshots().toVector();
    lists.push_back(session->itemList());
    std::vector<std::size_t> fresh;
    for (std::size_t i = 1; i < lists.size(); ++i) {
        fresh.push_back(lists[i]->chunkCount() - lists[i]->sharedChunkCount(*lists[i - 1]));
    }
    return fresh;
}

TEST(ItemListTest, UndoSnapshotsShareChunksThroughAddsErasesAndRescaling) {
    constexpr std::size_t kItems = 5 * kChunk;
    BoardSessionPtr session = BoardSession::newBoard();
    for (const BoardItemPtr& item : markers(kItems)) {
        // The helper returns base pointers while the command takes a marker. The cast is valid
        // because the helper creates nothing but markers.
        session = AddNumberedMarkerCommand(std::static_pointer_cast<const NumberedMarkerItem>(item))
                      .apply(session);
    }
    // Each add copies at most the one chunk that takes the new item.
    for (const std::size_t fresh : newChunksPerStep(session)) {
        ASSERT_LE(fresh, 1U);
    }

    // The markers sit 10 apart: one eraser touch takes out one marker in the middle.
    const BoardSessionPtr erased = EraseAtCommand({1500.0, 0.0}, 1.0).apply(session);
    ASSERT_EQ(erased->items().size(), kItems - 1);
    EXPECT_LE(newChunksPerStep(erased).back(), 2U);

    const BoardRescaleResult scaled = erased->rescaleCoordinates(2.0);
    ASSERT_TRUE(scaled.ok());
    const std::vector<std::size_t> before = newChunksPerStep(erased);
    // A chunk shared by several lists must be scaled once and then shared again. Scaling each list
    // by itself would give correct positions but make every chunk new at every step, and the
    // history would lose its savings.
    EXPECT_EQ(newChunksPerStep(scaled.session), before);
    EXPECT_EQ(scaled.session->items()[0], scaled.session->undoSnapshots().top()->front());
}

}  // namespace
}  // namespace corvane
