/*
 * Hands out zeroed tile buffers and takes them back for reuse. transparentBuffer() prefers a kept
 * buffer over a new one, and share() wraps painted pixels so that releasing the last reference
 * runs giveBack(). One mutex guards the kept list.
 */
#include "ink/InkTileBufferPool.h"

#include <algorithm>

namespace corvane {

InkTileBufferPool& InkTileBufferPool::shared() {
    static auto* const pool = new InkTileBufferPool();
    return *pool;
}

std::vector<std::uint8_t> InkTileBufferPool::transparentBuffer() {
    {
        const std::lock_guard lock(mutex_);
        if (!kept_.empty()) {
            std::vector<std::uint8_t> buffer = std::move(kept_.back());
            kept_.pop_back();
            std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
            return buffer;
        }
    }
    return std::vector<std::uint8_t>(kTileBytes, std::uint8_t{0});
}

std::shared_ptr<const std::vector<std::uint8_t>> InkTileBufferPool::share(
    std::vector<std::uint8_t> pixels) {
    // The deleter captures this pool, so the pool must outlive every buffer it shared.
    return std::shared_ptr<std::vector<std::uint8_t>>(
        new std::vector<std::uint8_t>(std::move(pixels)), [this](std::vector<std::uint8_t>* held) {
            giveBack(std::move(*held));
            delete held;
        });
}

std::size_t InkTileBufferPool::keptCount() const {
    const std::lock_guard lock(mutex_);
    return kept_.size();
}

void InkTileBufferPool::giveBack(std::vector<std::uint8_t>&& buffer) {
    // Other sizes are dropped, because transparentBuffer() zeroes a kept buffer without resizing
    // it.
    if (buffer.size() != kTileBytes) {
        return;
    }
    const std::lock_guard lock(mutex_);
    if (kept_.size() < kMaxKept) {
        kept_.push_back(std::move(buffer));
    }
}

}  // namespace corvane
