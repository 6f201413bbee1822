/*
 * Stores a list as slots, each pairing a shared chunk with the running index where its items end,
 * so a lookup can go from an index to a slot and then to an offset inside its chunk. Lists grow
 * through `push_back`, which writes in place only to a chunk no one else holds. Edited lists come
 * from the splicer, which gathers loose items, passes untouched chunks on and merges small
 * neighbours. Each way of building a list must leave the last slot's end equal to `size_` and
 * `fullPrefix_` equal to the number of leading full chunks, because lookups rely on both.
 */
#include "board/ItemList.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace corvane {

ItemList::ItemList(std::initializer_list<BoardItemPtr> items)
    : ItemList(items.begin(), items.end()) {}

// Cuts the items into full chunks plus a remainder: 150 items give chunks of 64, 64 and 22 with
// ends 64, 128 and 150, and a full prefix of 2.
ItemList::ItemList(std::vector<BoardItemPtr> items) {
    reserve(items.size());
    for (std::size_t start = 0; start < items.size(); start += kChunkCapacity) {
        const std::size_t count = std::min(kChunkCapacity, items.size() - start);
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(start);
        size_ += count;
        slots_.push_back(
            {size_, std::make_shared<Chunk>(
                        std::make_move_iterator(first),
                        std::make_move_iterator(first + static_cast<std::ptrdiff_t>(count)))});
    }
    fullPrefix_ = countFullPrefix();
}

// Needs an index below `size_`; otherwise the search finds no slot and its end iterator would be
// dereferenced.
const ItemList::Slot* ItemList::slotOf(std::size_t index) const {
    const std::size_t chunk = index / kChunkCapacity;
    if (chunk < fullPrefix_) {
        return slots_.data() + chunk;
    }
    // Finds the first slot whose end is greater than the index. With chunks of 64, 36 and 64 the
    // ends are 64, 100 and 164, so index 100 lands in the third slot at offset 0.
    return &*std::upper_bound(slots_.begin() + static_cast<std::ptrdiff_t>(fullPrefix_),
                              slots_.end(), index,
                              [](std::size_t i, const Slot& slot) { return i < slot.end; });
}

const BoardItemPtr& ItemList::searchedItem(std::size_t index) const {
    const Slot* slot = slotOf(index);
    return (*slot->chunk)[index - startOf(slot)];
}

std::size_t ItemList::countFullPrefix() const {
    std::size_t full = 0;
    // Stops at the first partial chunk, since full chunks after it no longer start at the index
    // that division assumes.
    while (full < slots_.size() && slots_[full].chunk->size() == kChunkCapacity) {
        ++full;
    }
    return full;
}

const BoardItemPtr& ItemList::at(std::size_t index) const {
    if (index >= size_) {
        throw std::out_of_range("item index " + std::to_string(index) +
                                " past the end of a list of " + std::to_string(size_));
    }
    return (*this)[index];
}

ItemList::const_iterator ItemList::iteratorAt(std::size_t index) const {
    // `slotOf` cannot take an index at or past the size, so those become the end iterator here.
    if (index >= size_) {
        return end();
    }
    const Slot* slot = slotOf(index);
    return {this, slot, index - startOf(slot)};
}

void ItemList::reserve(std::size_t count) {
    // Rounds up to whole chunks: 65 items need room for 2 slots, 0 items for none.
    slots_.reserve((count + kChunkCapacity - 1) / kChunkCapacity);
}

void ItemList::push_back(BoardItemPtr item) {
    if (slots_.empty() || slots_.back().chunk->size() >= kChunkCapacity) {
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(kChunkCapacity);
        // The new slot is still empty, so its end starts at the current size and is raised below
        // together with `size_`.
        slots_.push_back({size_, std::move(chunk)});
    } else if (slots_.back().chunk.use_count() == 1) {
        // The sole owner may change the chunk, once the reads of any list that let go of it on
        // another thread are ordered before the change.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        // Another list holds this chunk and sees it as it is: copy it, exactly as large as
        // needed, since a list that gains one item at a time is usually kept as an undo step.
        const Chunk& shared = *slots_.back().chunk;
        auto copy = std::make_shared<Chunk>();
        copy->reserve(shared.size() + 1);
        copy->assign(shared.begin(), shared.end());
        slots_.back().chunk = std::move(copy);
    }
    slots_.back().chunk->push_back(std::move(item));
    ++slots_.back().end;
    ++size_;
    // A chunk that fills up extends the prefix only if every chunk before it is full. With chunks
    // of 64, 36 and 64 the prefix stays 1.
    if (fullPrefix_ + 1 == slots_.size() && slots_.back().chunk->size() == kChunkCapacity) {
        ++fullPrefix_;
    }
}

ItemList ItemList::mappedSharing(
    ChunkMemo& memo, const std::function<BoardItemPtr(const BoardItemPtr&)>& map) const {
    ItemList result;
    result.slots_.reserve(slots_.size());
    for (const Slot& slot : slots_) {
        // Keyed by chunk address, so one lookup either finds the earlier mapped copy or adds an
        // entry to fill. A chunk held by several lists is therefore mapped once per memo.
        auto [entry, inserted] = memo.mapped_.try_emplace(slot.chunk.get());
        if (inserted) {
            auto chunk = std::make_shared<Chunk>();
            chunk->reserve(slot.chunk->size());
            for (const BoardItemPtr& item : *slot.chunk) {
                chunk->push_back(map(item));
            }
            entry->second = std::move(chunk);
        }
        result.slots_.push_back({slot.end, entry->second});
    }
    // Mapping keeps every chunk's size, so the ends, the total and the full prefix carry over
    // unchanged.
    result.size_ = size_;
    result.fullPrefix_ = fullPrefix_;
    return result;
}

std::size_t ItemList::sharedChunkCount(const ItemList& other) const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [&](const Slot& slot) {
            // Compares chunk addresses, not contents: equal items held in separate chunks do not
            // count as shared.
            return std::any_of(other.slots_.begin(), other.slots_.end(),
                               [&](const Slot& theirs) { return theirs.chunk == slot.chunk; });
        }));
}

bool operator==(const ItemList& a, const ItemList& b) {
    if (a.size_ != b.size_) {
        return false;
    }
    // A chunk object has one size while lists share it, so a shared leading run lines both lists
    // up at the same index.
    std::size_t shared = 0;
    while (shared < a.slots_.size() && shared < b.slots_.size() &&
           a.slots_[shared].chunk == b.slots_[shared].chunk) {
        ++shared;
    }
    // The sizes are equal, so once all of `a`'s chunks are matched, `b` has no items left to
    // compare.
    if (shared == a.slots_.size()) {
        return true;
    }
    // Comparison resumes after the shared run, at index 128 if two full chunks matched. From there
    // it goes item by item, because the same items may be cut into chunks differently.
    const std::size_t start = shared == 0 ? 0 : a.slots_[shared - 1].end;
    return std::equal(a.iteratorAt(start), a.end(), b.iteratorAt(start));
}

ItemList::Splicer::Splicer(std::size_t slotCount) {
    slots_.reserve(slotCount);
}

void ItemList::Splicer::share(const std::shared_ptr<Chunk>& chunk) {
    // Loose items come before this chunk in list order, so they must be placed first.
    flushLoose();
    append(chunk);
}

void ItemList::Splicer::flushLoose() {
    // Without this check, two shared chunks in a row would put an empty chunk between them.
    if (loose_.empty()) {
        return;
    }
    auto chunk = std::make_shared<Chunk>(loose_.begin(), loose_.end());
    loose_.clear();
    append(std::move(chunk));
}

void ItemList::Splicer::append(std::shared_ptr<Chunk> chunk) {
    // Two neighbours that fit in one chunk become one, which keeps every pair of neighbours above
    // a chunk's capacity: the pair before them already was, and the merged chunk is larger.
    if (!slots_.empty() && slots_.back().chunk->size() + chunk->size() <= kChunkCapacity) {
        const Chunk& before = *slots_.back().chunk;
        // The previous chunk may belong to the source list too, so the merge fills a new chunk
        // instead of extending it.
        auto merged = std::make_shared<Chunk>();
        merged->reserve(before.size() + chunk->size());
        merged->insert(merged->end(), before.begin(), before.end());
        merged->insert(merged->end(), chunk->begin(), chunk->end());
        size_ += chunk->size();
        slots_.back() = {size_, std::move(merged)};
        return;
    }
    size_ += chunk->size();
    slots_.push_back({size_, std::move(chunk)});
}

// Flushes the last loose items, then moves the slots out, so a splicer builds one list. The prefix
// is counted afresh because edits can leave partial chunks anywhere.
ItemList ItemList::Splicer::finish() {
    flushLoose();
    ItemList list;
    list.slots_ = std::move(slots_);
    list.size_ = size_;
    list.fullPrefix_ = list.countFullPrefix();
    return list;
}

}  // namespace corvane
