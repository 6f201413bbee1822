/*
 * Pins the exact values of two grain functions, a seeded integer hash and a sine pattern, and the
 * rule by which textureGrain chooses between them. Results are compared with EXPECT_EQ, so a
 * change in rounding or wrapping shows up as a failure.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "ink/TextureGrain.h"

namespace corvane {
namespace {

using testing::sampleAt;

TEST(TextureGrainTest, SeededHashMatchesAnIndependentComputation) {
    // Worked out with arbitrary-precision integers from the hash's definition.
    struct Case {
        double x;
        double y;
        std::int64_t salt;
        std::int64_t seed;
        std::uint32_t low24;
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 1, 9015488},
        {10.5, 20.49, 37, 7, 13028743},  // 10.5 rounds away from zero to 11
        {-3.5, 2.5, 11, 123456789, 16061039},
        {1e6 + 0.5, -1e6 - 0.5, 41 * 5 + 17 * 3, -42, 13386072},
        {4294967296.0 * 3 + 5, -7.0, 1, (std::int64_t{1} << 40) + 3, 12645251},
        {1e20, -1e19, 9, 1, 8564423},  // beyond int64: only the low 32 bits count
    };
    // A 24-bit integer divided by 2^24 is exact in a double, so no tolerance is needed; the first
    // row gives 9015488 / 16777216, about 0.537.
    for (const Case& c : cases) {
        EXPECT_EQ(seededTextureGrain(sampleAt(c.x, c.y), c.salt, c.seed),
                  static_cast<double>(c.low24) / 16777216.0)
            << c.x << "," << c.y;
    }
}

TEST(TextureGrainTest, ReferencePatternAndTheSeedThatPicksIt) {
    const auto sample = sampleAt(2.0, -1.0);
    // The argument is 34 - 31 + 65 = 68, whose sine is negative, so the case also depends on
    // std::abs.
    const double expected = std::abs(std::sin(17.0 * 2.0 + 31.0 * -1.0 + 13.0 * 5.0));
    EXPECT_EQ(referenceTextureGrain(sample, 5), expected);
    // Seed 0 selects the sine pattern and seed 3 the hash.
    EXPECT_EQ(textureGrain(sample, 5, 0), expected);
    EXPECT_EQ(textureGrain(sample, 5, 3), seededTextureGrain(sample, 5, 3));
    // A NaN coordinate hashes like 0.
    EXPECT_EQ(seededTextureGrain(sampleAt(std::nan(""), 1.0), 1, 1),
              seededTextureGrain(sampleAt(0.0, 1.0), 1, 1));
}

}  // namespace
}  // namespace corvane
