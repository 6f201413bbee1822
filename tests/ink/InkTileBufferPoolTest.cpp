/*
 * Checks that a pool takes a shared tile buffer back when its last holder lets go and hands it out
 * zeroed the next time. Buffers of another size are dropped, and at most kMaxKept are kept.
 */
#include "ink/InkTileBufferPool.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace corvane {
namespace {

bool transparent(const std::vector<std::uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(InkTileBufferPoolTest, ABufferComesBackTransparentOnceItsLastHolderLetsGo) {
    InkTileBufferPool pool;
    std::vector<std::uint8_t> painted = pool.transparentBuffer();
    ASSERT_EQ(painted.size(), InkTileBufferPool::kTileBytes);
    EXPECT_TRUE(transparent(painted));
    painted[1000] = 200;
    // Compared later to prove that the same allocation came back instead of a new one.
    const std::uint8_t* address = painted.data();

    auto shared = pool.share(std::move(painted));
    auto copy = shared;
    shared.reset();
    EXPECT_EQ(pool.keptCount(), 0U);
    EXPECT_EQ((*copy)[1000], 200);
    copy.reset();
    EXPECT_EQ(pool.keptCount(), 1U);

    const std::vector<std::uint8_t> again = pool.transparentBuffer();
    EXPECT_EQ(again.data(), address);
    EXPECT_TRUE(transparent(again));
    EXPECT_EQ(pool.keptCount(), 0U);
}

TEST(InkTileBufferPoolTest, KeepsOnlyWholeTileBuffersUpToItsLimit) {
    InkTileBufferPool pool;
    pool.share(std::vector<std::uint8_t>(16)).reset();
    EXPECT_EQ(pool.keptCount(), 0U);
    for (std::size_t i = 0; i < InkTileBufferPool::kMaxKept + 3; ++i) {
        pool.share(pool.transparentBuffer()).reset();
    }
    // The loop above passes one buffer round and round, so it never reaches the limit. Holding
    // kMaxKept + 3 at once makes them all come back together.
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> held;
    for (std::size_t i = 0; i < InkTileBufferPool::kMaxKept + 3; ++i) {
        held.push_back(pool.share(pool.transparentBuffer()));
    }
    held.clear();
    EXPECT_EQ(pool.keptCount(), InkTileBufferPool::kMaxKept);
}

}  // namespace
}  // namespace corvane
