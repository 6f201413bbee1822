#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "board/BoardItem.h"

namespace corvane {

// The items of a board session in painting order: a list of item references cut into chunks that
// lists share. Every undo step keeps a whole earlier list, so a plain array per snapshot would make
// a board of N items with its history hold N² references; here a copy shares every chunk, and
// appending, removing or replacing items makes new chunks only where the items changed.
//
// A list reached through `SharedItemList` is never changed. A list value of one's own can be
// built with `push_back` (a chunk that another list still holds is copied first, never changed);
// `filtered` and `withReplacements` make edited lists that share every untouched chunk. Two lists
// are equal when they hold the identical item objects in the same order.
//
// Iteration walks the chunks in order and costs about what a plain array does; `operator[]` finds
// the chunk by division while all chunks before it are full (always so for a list that has only
// grown at its end), else by a binary search over the chunk ends.
class ItemList {
    using Chunk = std::vector<BoardItemPtr>;

    struct Slot {
        std::size_t end;  // the list index one past the chunk's last item
        std::shared_ptr<Chunk> chunk;
    };

  public:
    // At most this many items make one chunk. Chunks next to each other always hold more than
    // this many items together, so a list of N items has fewer than 2N / kChunkCapacity + 1.
    static constexpr std::size_t kChunkCapacity = 64;

    using value_type = BoardItemPtr;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const BoardItemPtr&;
    using const_reference = const BoardItemPtr&;

    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = BoardItemPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const BoardItemPtr*;
        using reference = const BoardItemPtr&;

        const_iterator() = default;

        reference operator*() const { return *item_; }
        pointer operator->() const { return item_; }
        reference operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++() {
            if (++item_ == chunkEnd_) {
                enterSlot(slot_ + 1);
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--();
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        const_iterator& operator+=(difference_type n) {
            *this = list_->iteratorAt(index() + static_cast<std::size_t>(n));
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index()) -
                   static_cast<difference_type>(b.index());
        }

        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.item_ == b.item_ && a.slot_ == b.slot_;
        }
        friend std::strong_ordering operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index() <=> b.index();
        }

      private:
        friend class ItemList;

        const_iterator(const ItemList* list, const Slot* slot, std::size_t offset) : list_(list) {
            enterSlot(slot);
            item_ += offset;
        }

        void enterSlot(const Slot* slot);
        std::size_t index() const;

        const ItemList* list_ = nullptr;
        const Slot* slot_ = nullptr;
        // Null at the end of the list.
        const BoardItemPtr* item_ = nullptr;
        const BoardItemPtr* chunkEnd_ = nullptr;
    };
    using iterator = const_iterator;

    ItemList() = default;
    ItemList(std::initializer_list<BoardItemPtr> items);
    // Implicit, so that callers that gather items in a vector hand it on as it is.
    ItemList(std::vector<BoardItemPtr> items);  // NOLINT(google-explicit-constructor)
    template <std::input_iterator Iterator>
    ItemList(Iterator first, Iterator last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // `index` must be less than `size()`.
    const BoardItemPtr& operator[](std::size_t index) const {
        const std::size_t chunk = index / kChunkCapacity;
        if (chunk < fullPrefix_) [[likely]] {
            return (*slots_[chunk].chunk)[index % kChunkCapacity];
        }
        return searchedItem(index);
    }
    // Throws std::out_of_range for an index past the end.
    const BoardItemPtr& at(std::size_t index) const;
    // The list must not be empty.
    const BoardItemPtr& front() const { return slots_.front().chunk->front(); }
    const BoardItemPtr& back() const { return slots_.back().chunk->back(); }

    const_iterator begin() const { return {this, slots_.data(), 0}; }
    const_iterator end() const { return {this, slots_.data() + slots_.size(), 0}; }
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Makes room for the chunk references of a list of `count` items.
    void reserve(std::size_t count);
    void push_back(BoardItemPtr item);

    // A list of the items for which `keep(item)` is true, in order; `keep` sees every item once,
    // in order. Chunks that keep all their items are shared with this list.
    template <typename Keep>
    ItemList filtered(Keep&& keep) const;

    // This list with each item for which `replacement(item)` gives an item replaced by that
    // one; a null replacement keeps the item. `replacement` sees every item once, in order.
    // Chunks without a replaced item are shared with this list.
    template <typename Replacement>
    ItemList withReplacements(Replacement&& replacement) const;

    // Remembers the chunks `mappedSharing` made, so that lists that shared a chunk share its
    // mapped copy too. Valid while the mapped lists live.
    class ChunkMemo {
      private:
        friend class ItemList;
        std::unordered_map<const Chunk*, std::shared_ptr<Chunk>> mapped_;
    };

    // This list with every item replaced by `map(item)` (never null); a chunk already mapped
    // through `memo` is taken from it rather than mapped again.
    ItemList mappedSharing(ChunkMemo& memo,
                           const std::function<BoardItemPtr(const BoardItemPtr&)>& map) const;

    // How the list is held, for callers that weigh its memory: the number of chunks, and how
    // many of them `other` holds too.
    std::size_t chunkCount() const { return slots_.size(); }
    std::size_t sharedChunkCount(const ItemList& other) const;

    // True when both lists hold the identical item objects in the same order.
    friend bool operator==(const ItemList& a, const ItemList& b);

  private:
    // Builds a list from runs of untouched chunks and loose items of edited ones, merging small
    // neighbours so that chunks stay at least half full on average.
    class Splicer {
      public:
        explicit Splicer(std::size_t slotCount);
        void share(const std::shared_ptr<Chunk>& chunk);
        void add(const BoardItemPtr& item) {
            loose_.push_back(item);
            if (loose_.size() == kChunkCapacity) {
                flushLoose();
            }
        }
        ItemList finish();

      private:
        void flushLoose();
        void append(std::shared_ptr<Chunk> chunk);

        std::vector<Slot> slots_;
        std::size_t size_ = 0;
        Chunk loose_;
    };

    // The one walk behind `filtered` and `withReplacements`: `edit(item)` gives nothing for an
    // item that stays, else what takes its place (null to drop it).
    template <typename Edit>
    ItemList edited(Edit&& edit) const;

    const_iterator iteratorAt(std::size_t index) const;
    const Slot* slotOf(std::size_t index) const;
    // The lookup past the leading full chunks, which every list edited in its middle takes.
    const BoardItemPtr& searchedItem(std::size_t index) const;
    std::size_t startOf(const Slot* slot) const {
        return slot == slots_.data() ? 0 : (slot - 1)->end;
    }

    // Counts the leading full chunks, for lists made other than by growing at the end.
    std::size_t countFullPrefix() const;

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::size_t fullPrefix_ = 0;  // the number of leading full chunks
};

using SharedItemList = std::shared_ptr<const ItemList>;

inline SharedItemList makeItemList(ItemList items) {
    return std::make_shared<const ItemList>(std::move(items));
}

// True when both lists hold the identical item objects in the same order.
inline bool holdSameItems(const ItemList& a, const ItemList& b) {
    return a == b;
}

inline void ItemList::const_iterator::enterSlot(const Slot* slot) {
    slot_ = slot;
    if (slot == list_->slots_.data() + list_->slots_.size()) {
        item_ = nullptr;
        chunkEnd_ = nullptr;
    } else {
        item_ = slot->chunk->data();
        chunkEnd_ = item_ + slot->chunk->size();
    }
}

inline ItemList::const_iterator& ItemList::const_iterator::operator--() {
    if (item_ == nullptr || item_ == slot_->chunk->data()) {
        --slot_;
        chunkEnd_ = slot_->chunk->data() + slot_->chunk->size();
        item_ = chunkEnd_;
    }
    --item_;
    return *this;
}

inline std::size_t ItemList::const_iterator::index() const {
    if (item_ == nullptr) {
        return list_ == nullptr ? 0 : list_->size_;
    }
    return list_->startOf(slot_) + static_cast<std::size_t>(item_ - slot_->chunk->data());
}

template <typename Keep>
ItemList ItemList::filtered(Keep&& keep) const {
    return edited([&](const BoardItemPtr& item) -> std::optional<BoardItemPtr> {
        return keep(item) ? std::nullopt : std::optional<BoardItemPtr>(BoardItemPtr());
    });
}

template <typename Replacement>
ItemList ItemList::withReplacements(Replacement&& replacement) const {
    return edited([&](const BoardItemPtr& item) -> std::optional<BoardItemPtr> {
        BoardItemPtr replaced = replacement(item);
        return replaced ? std::optional<BoardItemPtr>(std::move(replaced)) : std::nullopt;
    });
}

template <typename Edit>
ItemList ItemList::edited(Edit&& edit) const {
    Splicer splicer(slots_.size());
    const auto place = [&](const BoardItemPtr& item, const std::optional<BoardItemPtr>& change) {
        if (!change) {
            splicer.add(item);
        } else if (*change) {
            splicer.add(*change);
        }
    };
    for (const Slot& slot : slots_) {
        const Chunk& chunk = *slot.chunk;
        std::size_t i = 0;
        std::optional<BoardItemPtr> change;
        while (i < chunk.size() && !(change = edit(chunk[i]))) {
            ++i;
        }
        if (i == chunk.size()) {
            splicer.share(slot.chunk);
            continue;
        }
        for (std::size_t kept = 0; kept < i; ++kept) {
            splicer.add(chunk[kept]);
        }
        place(chunk[i], change);
        for (++i; i < chunk.size(); ++i) {
            place(chunk[i], edit(chunk[i]));
        }
    }
    return splicer.finish();
}

}  // namespace corvane
