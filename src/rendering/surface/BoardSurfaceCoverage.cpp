/*
 * Stores per-item coverage records, one for each band, so that later repaints can reuse them. A
 * paint is bracketed by two calls: prepare opens an entry for each item not yet held, the painter
 * then fills records band by band through keepInto and keptInto or gives the item up with
 * cannotKeep, and settle turns each entry into a held one or erases it. The queries answer from
 * held entries alone, so a half-kept item looks the same to them as an unknown one. The running
 * byte total ties the steps together: it grows in keptInto, shrinks in release and stops further
 * keeping once past the budget.
 */
#include "rendering/surface/BoardSurfaceCoverage.h"

#include <unordered_set>

#include "rendering/surface/BoardSurfaceFootprint.h"

namespace corvane {

// The byte total can go straight to zero because the records die with their entries. The new band
// count takes effect in the next prepare, which sizes each entry by it.
void BoardSurfaceCoverage::clear(int bands) {
    entries_.clear();
    keeping_.clear();
    bytes_.store(0, std::memory_order_relaxed);
    bands_ = bands;
}

const BoardSurfaceCoverage::Slot* BoardSurfaceCoverage::find(const BoardItem* item) const {
    const auto found = entries_.find(item);
    return found == entries_.end() ? nullptr : &found->second;
}

BoardSurfaceCoverage::Entry* BoardSurfaceCoverage::entryOf(
    const BoardItemRenderCommand& command) const {
    const Slot* slot = find(command.item.get());
    return slot == nullptr ? nullptr : slot->entry.get();
}

std::size_t BoardSurfaceCoverage::release(Slot& slot) {
    Entry& entry = *slot.entry;
    std::size_t bytes = 0;
    for (std::unique_ptr<CoverageRecord>& record : entry.bands) {
        if (record != nullptr) {
            bytes += record->bytes();
            record.reset();
        }
    }
    // This balances keptInto only if each record was counted there and has not changed size since.
    bytes_.fetch_sub(bytes, std::memory_order_relaxed);
    entry.kept.clear();
    slot.box = QRect();
    slot.held = false;
    return bytes;
}

void BoardSurfaceCoverage::prepare(std::span<const BoardItemRenderCommand> commands) {
    for (const BoardItemRenderCommand& command : commands) {
        // A null item never becomes a key, so looking up a command without one finds nothing.
        if (command.item == nullptr) {
            continue;
        }
        Slot& slot = entries_[command.item.get()];
        if (slot.entry == nullptr) {
            slot.entry = std::make_unique<Entry>();
            slot.entry->item = command.item;
        } else if (slot.held) {
            continue;  // blended, not painted
        }
        release(slot);
        Entry* entry = slot.entry.get();
        // Sized before painting starts: keepInto then only fills its own band's element and never
        // moves the others.
        entry->bands.resize(static_cast<std::size_t>(bands_));
        entry->keeping = true;
        keeping_.push_back(command.item.get());
        entry->failed.store(false, std::memory_order_relaxed);
    }
}

// Must run after the whole paint has ended: the relaxed atomics order nothing about the records'
// contents, which are read here.
void BoardSurfaceCoverage::settle() {
    // Only the entries this paint kept: a stroke committed to a board of thousands is one.
    for (const BoardItem* item : keeping_) {
        const auto at = entries_.find(item);
        // The first listing has either erased the entry or cleared its keeping flag.
        if (at == entries_.end() || !at->second.entry->keeping) {
            continue;  // listed twice
        }
        Slot& slot = at->second;
        Entry& entry = *slot.entry;
        entry.keeping = false;
        if (entry.failed.load(std::memory_order_relaxed)) {
            // Erasing alone would free the records but leave their bytes in the total.
            release(slot);
            entries_.erase(at);
            continue;
        }
        slot.held = true;
        slot.box = QRect();
        // Bands without coverage keep a null record, which the queries skip. An item that painted
        // nothing at all is still held, with an empty box.
        entry.kept.assign(entry.bands.size(), {});
        for (std::size_t band = 0; band < entry.bands.size(); ++band) {
            const CoverageRecord* record = entry.bands[band].get();
            if (record != nullptr && !record->empty()) {
                entry.kept[band] = {record, record->left(), record->top(), record->right(),
                                    record->bottom()};
                // A record's right and bottom lie one past its last pixel, while QRect's corners
                // are inclusive: left 10 and right 14 give columns 10 to 13.
                slot.box |= QRect(QPoint(record->left(), record->top()),
                                  QPoint(record->right() - 1, record->bottom() - 1));
            }
        }
    }
    keeping_.clear();
}

void BoardSurfaceCoverage::forgetOthers(const ItemList& items) {
    // With 1000 items in the layer, up to 1256 entries stay untouched; one more and all the absent
    // ones go, not just the excess.
    if (entries_.size() <= items.size() + kSpareItems) {
        return;
    }
    std::unordered_set<const BoardItem*> present;
    present.reserve(items.size());
    for (const BoardItemPtr& item : items) {
        present.insert(item.get());
    }
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (present.find(entry->first) == present.end()) {
            release(entry->second);
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
}

std::size_t BoardSurfaceCoverage::heldCount() const {
    std::size_t count = 0;
    for (const auto& [item, slot] : entries_) {
        count += slot.held ? 1 : 0;
    }
    return count;
}

BoardSurfaceCoverage::Reach BoardSurfaceCoverage::reach(
    const BoardItem* item, const QRect& bounds, std::span<const int> bands,
    std::span<const std::vector<QRect>> bandRects) const {
    const Slot* slot = find(item);
    if (slot == nullptr || !slot->held) {
        return Reach::unknown;
    }
    // An empty box intersects nothing, so a held item without coverage ends here as a miss.
    if (!slot->box.intersects(bounds)) {
        return Reach::misses;
    }
    const Entry* entry = slot->entry.get();
    for (const int band : bands) {
        const auto index = static_cast<std::size_t>(band);
        // Both lists are indexed by band number, not by position in `bands`; a band outside either
        // one counts as not reached.
        if (index >= entry->kept.size() || index >= bandRects.size() ||
            entry->kept[index].record == nullptr) {
            continue;
        }
        const BoardImagePainter::KeptBand& kept = entry->kept[index];
        for (const QRect& rect : bandRects[index]) {
            // Back to exclusive ends: a rectangle of columns 10 to 13 is passed as 10 and 14.
            if (kept.meets(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1)) {
                return Reach::reaches;
            }
        }
    }
    return Reach::misses;
}

std::optional<QRect> BoardSurfaceCoverage::keptBounds(const BoardItem* item) const {
    const Slot* slot = find(item);
    return slot != nullptr && slot->held ? std::optional<QRect>(slot->box) : std::nullopt;
}

void BoardSurfaceCoverage::addFootprint(const BoardItem* item,
                                        BoardSurfaceFootprint& footprint) const {
    const Slot* slot = find(item);
    if (slot == nullptr || !slot->held) {
        return;
    }
    for (const BoardImagePainter::KeptBand& band : slot->entry->kept) {
        if (band.record != nullptr) {
            footprint.add(*band.record);
        }
    }
}

BoardImagePainter::Kept BoardSurfaceCoverage::held(const BoardItemRenderCommand& command) const {
    const Slot* slot = find(command.item.get());
    if (slot == nullptr || !slot->held) {
        return {};
    }
    // An empty box (nothing kept in any band) gives rows [0, 0).
    return {slot->entry->kept, slot->box.top(), slot->box.bottom() + 1};
}

CoverageRecord* BoardSurfaceCoverage::keepInto(const BoardItemRenderCommand& command, int band) {
    Entry* entry = entryOf(command);
    if (entry == nullptr || !entry->keeping || entry->failed.load(std::memory_order_relaxed) ||
        band < 0 || static_cast<std::size_t>(band) >= entry->bands.size()) {
        return nullptr;
    }
    // Bytes are counted only when a band is finished, so the total can pass the budget by the
    // records still being filled. One refused band fails the whole item, and settle then frees its
    // other bands.
    if (bytes_.load(std::memory_order_relaxed) > budget_) {
        entry->failed.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    std::unique_ptr<CoverageRecord>& record = entry->bands[static_cast<std::size_t>(band)];
    record = std::make_unique<CoverageRecord>();
    return record.get();
}

void BoardSurfaceCoverage::keptInto(const BoardItemRenderCommand& command, int band) {
    const Entry* entry = entryOf(command);
    if (entry != nullptr && band >= 0 && static_cast<std::size_t>(band) < entry->bands.size() &&
        entry->bands[static_cast<std::size_t>(band)] != nullptr) {
        CoverageRecord& record = *entry->bands[static_cast<std::size_t>(band)];
        // Arrays grown by doubling hold about a quarter more than they use: on a board of
        // thousands of strokes, megabytes of the budget.
        record.shrinkToFit();
        // Counted after shrinking, so that release later subtracts the same size.
        bytes_.fetch_add(record.bytes(), std::memory_order_relaxed);
    }
}

// Only marks the item: its records stay until settle, since another band may still be writing to
// one.
void BoardSurfaceCoverage::cannotKeep(const BoardItemRenderCommand& command) {
    if (Entry* entry = entryOf(command); entry != nullptr && entry->keeping) {
        entry->failed.store(true, std::memory_order_relaxed);
    }
}

}  // namespace corvane
