/*
 * Keeps at most one frame per stroke id, either painted tiles or computed dabs, and hands it back
 * while a new request would give the same result. A find compares the new request with the one
 * kept beside the frame and, on a match, refreshes the entry's use stamp and pass mark. A store
 * replaces the stroke's entry and then evicts down to the budget. Both kinds of frame share one
 * map, one clock and one byte total. dropUnused ends a pass by removing what was neither found nor
 * stored during it.
 */
#include "ink/TextureTileFrameCache.h"

#include <algorithm>

namespace corvane {

namespace {

// Every field the painters may read: a sample that differs in any of them may paint differently.
bool sameSample(const InkInputSample& a, const InkInputSample& b) {
    // A NaN coordinate is unequal even to itself, so such a stroke misses, unless both batches
    // share one list and sameSamples answers before comparing.
    return a.pointerId() == b.pointerId() && a.x() == b.x() && a.y() == b.y() &&
           a.timestamp() == b.timestamp() && a.pressure() == b.pressure() &&
           a.pressureAvailable() == b.pressureAvailable() && a.deviceKind() == b.deviceKind() &&
           a.tiltX() == b.tiltX() && a.tiltY() == b.tiltY() && a.azimuth() == b.azimuth();
}

bool sameSamples(const InkInputBatch& a, const InkInputBatch& b) {
    const auto samplesA = a.samples();
    const auto samplesB = b.samples();
    // Commands of one stroke usually share one immutable sample list.
    if (samplesA.data() == samplesB.data() && samplesA.size() == samplesB.size()) {
        return true;
    }
    // The four-iterator form is also false for different lengths, so a stroke that grew by one
    // sample does not match its entry.
    return std::equal(samplesA.begin(), samplesA.end(), samplesB.begin(), samplesB.end(),
                      sameSample);
}

// Whether `a` and `b` make the same frame; sequence and ownership only label it.
bool makesAlike(const TextureTileFrameRequest& a, const TextureTileFrameRequest& b) {
    return a.argbColor == b.argbColor && a.tileKind == b.tileKind && a.tileSize == b.tileSize &&
           a.contentsScale == b.contentsScale && a.maxFrameBytes == b.maxFrameBytes &&
           a.grainSeed == b.grainSeed && a.settings == b.settings && sameSamples(a.batch, b.batch);
}

bool makesAlike(const ProcessedStrokeFrameRequest& a, const ProcessedStrokeFrameRequest& b) {
    return a.argbColor == b.argbColor && a.settings == b.settings && sameSamples(a.batch, b.batch);
}

std::int64_t dabBytesOf(const ProcessedStrokeFrame& frame) {
    std::int64_t bytes = 0;
    for (const ProcessedBrushCommand& command : frame.commands()) {
        bytes += static_cast<std::int64_t>(command.dabs().size() * sizeof(ProcessedInkDab));
    }
    return bytes;
}

}  // namespace

// Null when the stroke has no entry, when the entry holds the other kind of frame, or when its
// request differs. A miss leaves the entry in place and unmarked, so `take` can still fetch it.
// The pointer leads into the map and ends with the entry.
template <class Made, class Request>
const Made* TextureTileFrameCache::findMade(const Request& request) {
    const auto entry = entries_.find(request.strokeId);
    if (entry == entries_.end()) {
        return nullptr;
    }
    const auto* made = std::get_if<Made>(&entry->second.made);
    if (made == nullptr || !makesAlike(made->request, request)) {
        return nullptr;
    }
    entry->second.lastUse = ++clock_;
    entry->second.usedThisPass = true;
    return made;
}

std::optional<InkTileFrame> TextureTileFrameCache::find(const TextureTileFrameRequest& request) {
    const auto* made = findMade<PaintedTextureTileFrame>(request);
    if (made == nullptr) {
        return std::nullopt;
    }
    return made->frame.relabelled(request.sequence, request.frameOwnership);
}

std::optional<ProcessedStrokeFrame> TextureTileFrameCache::find(
    const ProcessedStrokeFrameRequest& request) {
    const auto* made = findMade<ProcessedEntry>(request);
    if (made == nullptr) {
        return std::nullopt;
    }
    return made->frame.relabelled(request.sequence);
}

std::optional<PaintedTextureTileFrame> TextureTileFrameCache::take(const std::string& strokeId) {
    const auto entry = entries_.find(strokeId);
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    auto* painted = std::get_if<PaintedTextureTileFrame>(&entry->second.made);
    if (painted == nullptr) {
        return std::nullopt;
    }
    // Moved out before the erase destroys the entry; the total stays right because erase subtracts
    // the byte count recorded at insert.
    PaintedTextureTileFrame taken = std::move(*painted);
    erase(entry);
    return taken;
}

void TextureTileFrameCache::store(const TextureTileFrameRequest& request, InkTileFrame frame) {
    const std::int64_t bytes = frame.payloadByteLength();
    insert(request.strokeId, PaintedTextureTileFrame{request, std::move(frame)}, bytes);
}

void TextureTileFrameCache::store(const ProcessedStrokeFrameRequest& request,
                                  ProcessedStrokeFrame frame) {
    const std::int64_t bytes = dabBytesOf(frame);
    insert(request.strokeId, ProcessedEntry{request, std::move(frame)}, bytes);
}

void TextureTileFrameCache::insert(const std::string& strokeId,
                                   std::variant<PaintedTextureTileFrame, ProcessedEntry> made,
                                   std::int64_t bytes) {
    // The earlier entry goes even when the new frame is too large to keep. It also has to go
    // before the emplace, which would leave an existing key untouched while bytes_ still grew.
    if (const auto earlier = entries_.find(strokeId); earlier != entries_.end()) {
        erase(earlier);
    }
    if (bytes > budgetBytes_) {
        return;
    }
    entries_.emplace(strokeId, Entry{std::move(made), bytes, ++clock_, true});
    bytes_ += bytes;
    // The new entry has the latest stamp and fits the budget alone, so eviction stops before
    // reaching it. With a budget of 100, an oldest entry of 60, one of 30 and a new one of 50,
    // dropping the 60 brings 140 down to 80.
    evictOverBudget();
}

void TextureTileFrameCache::dropUnused() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        // Erasing from a std::map invalidates only the erased iterator, so the successor is taken
        // first.
        const auto next = std::next(entry);
        if (entry->second.usedThisPass) {
            entry->second.usedThisPass = false;
        } else {
            erase(entry);
        }
        entry = next;
    }
}

void TextureTileFrameCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

void TextureTileFrameCache::erase(Entries::iterator entry) {
    bytes_ -= entry->second.bytes;
    entries_.erase(entry);
}

// A linear scan per eviction: entries number in the hundreds and eviction is rare.
void TextureTileFrameCache::evictOverBudget() {
    while (bytes_ > budgetBytes_ && !entries_.empty()) {
        erase(std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        }));
    }
}

}  // namespace corvane
