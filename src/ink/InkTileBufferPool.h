#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane {

// Recycles the pixel buffers of 256-px ink tiles. A fresh 256 KiB buffer costs 64 page faults
// (the allocator hands buffers this large back to the system when they are freed), which made
// allocating a stroke's tiles most of the time it took to paint them; a recycled buffer only
// needs zeroing. While a stroke is drawn, the tiles each submission paints again replace as many
// of the previous submission's, so a few buffers go round. Thread-safe: a tile may be released
// on any thread.
class InkTileBufferPool {
  public:
    static constexpr std::size_t kTileBytes = 256 * 256 * 4;
    // At most 8 MiB stay with the pool.
    static constexpr std::size_t kMaxKept = 32;

    // The process's pool; never destroyed, so tiles may outlive everything else.
    static InkTileBufferPool& shared();

    // kTileBytes transparent bytes.
    std::vector<std::uint8_t> transparentBuffer();
    // `pixels`, shared read-only; the buffer comes back to the pool when the last holder lets go.
    std::shared_ptr<const std::vector<std::uint8_t>> share(std::vector<std::uint8_t> pixels);

    std::size_t keptCount() const;

  private:
    void giveBack(std::vector<std::uint8_t>&& buffer);

    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> kept_;
};

}  // namespace corvane
