/*
 * Exercises a cache that keeps one painted tile frame per stroke id together with the request that
 * produced it. A lookup succeeds only while the new request would paint the same pixels; after a
 * miss, take hands the old entry over for repainting. Entries leave by take, by dropUnused when a
 * pass did not touch them, by clear, or by eviction when the byte budget is exceeded. The helpers
 * build small requests and frames of known size, so sizes and byte totals can be checked exactly.
 */
#include "ink/TextureTileFrameCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/TestItems.h"

namespace corvane {
namespace {

constexpr std::int64_t kTileBytes = 256 * 256 * 4;

// Calls with the same id give equal requests, so a test can rebuild a request for find instead of
// keeping the stored one.
TextureTileFrameRequest requestFor(std::string strokeId) {
    TextureTileFrameRequest request;
    request.strokeId = std::move(strokeId);
    request.batch = InkInputBatch({testing::sampleAt(1, 1), testing::sampleAt(5, 5)});
    request.argbColor = 0xFF112233;
    return request;
}

// Lays the tiles out in a row, with 1024 bytes per row for 256 pixels of 4 bytes. The byte total
// passed to the frame matches the real buffers, 262144 per tile, and the budget tests rely on
// that.
InkTileFrame frameOf(const TextureTileFrameRequest& request, int tileCount) {
    std::vector<ProcessedInkTile> tiles;
    for (int i = 0; i < tileCount; ++i) {
        tiles.emplace_back(256 * i, 0, 256, 256, 1024,
                           std::vector<std::uint8_t>(kTileBytes, static_cast<std::uint8_t>(i)));
    }
    return InkTileFrame({0, 0, 256.0 * tileCount, 256}, request.frameOwnership,
                        kTileBytes * tileCount, request.sequence, request.strokeId, 256,
                        std::move(tiles));
}

TEST(TextureTileFrameCacheTest, AnswersOnlyARequestThatPaintsTheSamePixels) {
    TextureTileFrameCache cache;
    const TextureTileFrameRequest stored = requestFor("a");
    cache.store(stored, frameOf(stored, 1));

    // Sequence and ownership only label the frame; the answer takes the new ones.
    TextureTileFrameRequest relabelled = stored;
    relabelled.sequence = 9001;
    relabelled.frameOwnership = ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache;
    const auto hit = cache.find(relabelled);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->sequence(), 9001);
    EXPECT_EQ(hit->frameOwnership(),
              ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache);
    EXPECT_EQ(hit->strokeId(), "a");
    EXPECT_EQ(hit->tiles().size(), 1U);

    struct Change {
        const char* name;
        void (*apply)(TextureTileFrameRequest&);
    };
    // Each change must move its field off the value requestFor gave it; otherwise the request
    // still matches and the case fails.
    const Change changes[] = {
        {"stroke id", [](TextureTileFrameRequest& r) { r.strokeId = "b"; }},
        {"colour", [](TextureTileFrameRequest& r) { r.argbColor = 0xFF112234; }},
        {"brush", [](TextureTileFrameRequest& r) { r.tileKind = TextureBrushTileKind::dryBrush; }},
        {"width", [](TextureTileFrameRequest& r) { r.settings.maxRadius += 0.5; }},
        {"grain", [](TextureTileFrameRequest& r) { r.settings.grain = 0.7; }},
        {"scale", [](TextureTileFrameRequest& r) { r.contentsScale = 2.0; }},
        {"seed", [](TextureTileFrameRequest& r) { r.grainSeed = 3; }},
        {"moved sample",
         [](TextureTileFrameRequest& r) {
             r.batch = InkInputBatch({testing::sampleAt(1, 1), testing::sampleAt(5, 5.5)});
         }},
        {"pressure",
         [](TextureTileFrameRequest& r) {
             // The position stays the same and only the pressure differs, so comparing coordinates
             // alone would wrongly report a hit.
             r.batch =
                 InkInputBatch({testing::sampleAt(1, 1), testing::pressureSampleAt(5, 5, 0.5)});
         }},
        {"one more sample",
         [](TextureTileFrameRequest& r) {
             // The first two samples equal the stored ones, so a comparison that stopped at the
             // shorter batch would miss the growth of the stroke.
             r.batch = InkInputBatch(
                 {testing::sampleAt(1, 1), testing::sampleAt(5, 5), testing::sampleAt(6, 6)});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Storing again gives each case a matching entry to start from, whatever the previous
        // lookup did to the cache.
        cache.store(stored, frameOf(stored, 1));
        TextureTileFrameRequest changed = stored;
        change.apply(changed);
        EXPECT_FALSE(cache.find(changed).has_value());
    }
}

// A stroke that no longer matches is painted again from its entry, which leaves the cache with it.
TEST(TextureTileFrameCacheTest, HandsAChangedStrokesEntryOverForItsNextPaint) {
    TextureTileFrameCache cache;
    const TextureTileFrameRequest stored = requestFor("a");
    cache.store(stored, frameOf(stored, 2));
    TextureTileFrameRequest recoloured = stored;
    recoloured.argbColor = 0xFF000000;

    // A miss leaves the entry in place, which is what allows the later take to find it. Taking an
    // unknown id returns nothing and does not disturb the entry either.
    EXPECT_FALSE(cache.find(recoloured).has_value());
    EXPECT_EQ(cache.size(), 1U);
    EXPECT_FALSE(cache.take("b").has_value());
    const std::optional<PaintedTextureTileFrame> earlier = cache.take("a");
    ASSERT_TRUE(earlier.has_value());
    // The entry comes back with the request it was painted from, not the recoloured one, so a
    // caller can compare the two.
    EXPECT_EQ(earlier->request.argbColor, stored.argbColor);
    EXPECT_EQ(earlier->frame.tiles().size(), 2U);
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.bytes(), 0);
}

TEST(TextureTileFrameCacheTest, DropsStrokesNotUsedSinceTheLastPass) {
    TextureTileFrameCache cache;
    for (const char* id : {"a", "b", "c"}) {
        cache.store(requestFor(id), frameOf(requestFor(id), 1));
    }
    cache.dropUnused();  // all three were stored in this pass
    EXPECT_EQ(cache.size(), 3U);

    // A successful find counts as use just as a store does. Only "b" is touched between the two
    // passes, so the second dropUnused removes "a" and "c" and their bytes.
    ASSERT_TRUE(cache.find(requestFor("b")).has_value());
    cache.dropUnused();
    EXPECT_EQ(cache.size(), 1U);
    EXPECT_EQ(cache.bytes(), kTileBytes);
    EXPECT_FALSE(cache.find(requestFor("a")).has_value());

    // A stroke painted anew replaces its entry instead of adding one.
    TextureTileFrameRequest longer = requestFor("b");
    longer.argbColor = 0xFF000000;
    cache.store(longer, frameOf(longer, 2));
    EXPECT_EQ(cache.size(), 1U);
    // The replaced frame's single tile must be subtracted before the new two are added; otherwise
    // the total would be three tiles.
    EXPECT_EQ(cache.bytes(), 2 * kTileBytes);

    cache.clear();
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.bytes(), 0);
}

TEST(TextureTileFrameCacheTest, KeepsWithinItsBudgetDroppingTheLeastRecentlyUsed) {
    // Three one-tile frames fill the budget exactly, and reaching the limit must not evict
    // anything yet.
    TextureTileFrameCache cache(3 * kTileBytes);
    for (const char* id : {"a", "b", "c"}) {
        cache.store(requestFor(id), frameOf(requestFor(id), 1));
    }
    ASSERT_TRUE(cache.find(requestFor("a")).has_value());  // now "b" is the oldest

    // The fourth tile goes over the budget, so one entry has to go. The find above refreshed "a",
    // which makes "b" the victim although "a" was stored first.
    cache.store(requestFor("d"), frameOf(requestFor("d"), 1));
    EXPECT_EQ(cache.bytes(), 3 * kTileBytes);
    EXPECT_FALSE(cache.find(requestFor("b")).has_value());
    for (const char* id : {"a", "c", "d"}) {
        EXPECT_TRUE(cache.find(requestFor(id)).has_value()) << id;
    }

    // A frame larger than the whole budget is not kept and evicts nothing.
    cache.store(requestFor("huge"), frameOf(requestFor("huge"), 4));
    // Four tiles can never fit into three, so evicting for them would empty the cache for nothing;
    // the size check shows the other three strokes survive.
    EXPECT_FALSE(cache.find(requestFor("huge")).has_value());
    EXPECT_EQ(cache.size(), 3U);
}

}  // namespace
}  // namespace corvane
