#include "ink/TextureTileFrameCache.h"

#include <algorithm>

namespace corvane {

namespace {

// Every field the painters may read: a sample that differs in any of them may paint differently.
bool sameSample(const InkInputSample& a, const InkInputSample& b) {
    return a.pointerId() == b.pointerId() && a.x() == b.x() && a.y() == b.y() &&
           a.timestamp() == b.timestamp() && a.pressure() == b.pressure() &&
           a.pressureAvailable() == b.pressureAvailable() && a.deviceKind() == b.deviceKind() &&
           a.tiltX() == b.tiltX() && a.tiltY() == b.tiltY() && a.azimuth() == b.azimuth();
}

bool sameSettings(const PressurePenSettings& a, const PressurePenSettings& b) {
    return a.brushKind == b.brushKind && a.minRadius == b.minRadius && a.maxRadius == b.maxRadius &&
           a.opacity == b.opacity && a.smoothing == b.smoothing &&
           a.resampleSpacing == b.resampleSpacing && a.pressureMin == b.pressureMin &&
           a.pressureMax == b.pressureMax && a.pressureGamma == b.pressureGamma &&
           a.startTaper == b.startTaper && a.endTaper == b.endTaper &&
           a.velocityOpacity == b.velocityOpacity &&
           a.footprintAspectRatio == b.footprintAspectRatio &&
           a.rotationDegrees == b.rotationDegrees && a.hardness == b.hardness && a.grain == b.grain;
}

// Whether `a` and `b` paint the same pixels; sequence and ownership only label the frame.
bool paintsAlike(const TextureTileFrameRequest& a, const TextureTileFrameRequest& b) {
    const auto samplesA = a.batch.samples();
    const auto samplesB = b.batch.samples();
    return a.argbColor == b.argbColor && a.tileKind == b.tileKind && a.tileSize == b.tileSize &&
           a.contentsScale == b.contentsScale && a.maxFrameBytes == b.maxFrameBytes &&
           a.grainSeed == b.grainSeed && sameSettings(a.settings, b.settings) &&
           std::equal(samplesA.begin(), samplesA.end(), samplesB.begin(), samplesB.end(),
                      sameSample);
}

}  // namespace

std::optional<InkTileFrame> TextureTileFrameCache::find(const TextureTileFrameRequest& request) {
    const auto entry = entries_.find(request.strokeId);
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    if (!paintsAlike(entry->second.painted.request, request)) {
        return std::nullopt;
    }
    entry->second.lastUse = ++clock_;
    entry->second.usedThisPass = true;
    return entry->second.painted.frame.relabelled(request.sequence, request.frameOwnership);
}

std::optional<PaintedTextureTileFrame> TextureTileFrameCache::take(const std::string& strokeId) {
    const auto entry = entries_.find(strokeId);
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    PaintedTextureTileFrame painted = std::move(entry->second.painted);
    erase(entry);
    return painted;
}

void TextureTileFrameCache::store(const TextureTileFrameRequest& request, InkTileFrame frame) {
    if (const auto earlier = entries_.find(request.strokeId); earlier != entries_.end()) {
        erase(earlier);
    }
    const std::int64_t frameBytes = frame.payloadByteLength();
    if (frameBytes > budgetBytes_) {
        return;
    }
    entries_.emplace(request.strokeId,
                     Entry{{request, std::move(frame)}, frameBytes, ++clock_, true});
    bytes_ += frameBytes;
    evictOverBudget();
}

void TextureTileFrameCache::dropUnused() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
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

void TextureTileFrameCache::erase(std::map<std::string, Entry, std::less<>>::iterator entry) {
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
