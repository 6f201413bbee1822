#include "rendering/BoardRenderColor.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "RenderingTestItems.h"

namespace corvane {
namespace {

using testing::atMillis;
using testing::sampleAtTime;

struct OpacityCase {
    std::uint32_t color;
    double opacity;
    std::uint32_t expected;
};

TEST(BoardRenderColorTest, OpacityMultipliesIntoTheAlphaByteRoundingHalfAwayFromZero) {
    const OpacityCase cases[] = {
        {0xFFFF2D2Du, 0.35, 0x59FF2D2Du},  // 89.25 -> 89
        {0xFFFF2D2Du, 1.5, 0xFFFF2D2Du},   // clamped to 1
        {0xFFFF2D2Du, -1.0, 0x00FF2D2Du},  // clamped to 0
        {0xFF000000u, 0.5, 0x80000000u},   // 127.5 -> 128
        {0x80123456u, 0.5, 0x40123456u},   // the colour's own alpha is multiplied
        {0x01ABCDEFu, 0.5, 0x01ABCDEFu},   // 0.5 -> 1
        {0xFFFFFFFFu, std::numeric_limits<double>::quiet_NaN(), 0x00FFFFFFu},
    };
    for (const OpacityCase& c : cases) {
        EXPECT_EQ(boardColorWithOpacity(ArgbColor(c.color), c.opacity).value(), c.expected)
            << std::hex << c.color << " at " << c.opacity;
    }
}

TEST(BoardRenderColorTest, RibbonVelocityOpacityFollowsTheSpeedOfEachPair) {
    // 10 px every 10 ms: 1 px per ms.
    const auto onePxPerMs = testing::lineSamples(0, 0, 30, 0, 4, 10);
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity(onePxPerMs, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity(onePxPerMs, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity(onePxPerMs, -1.0), 1.0);
    // k is clamped to 2: 1 / (1 × 2 + 1).
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity(onePxPerMs, 5.0), 1.0 / 3.0);
    // Very fast strokes never go below 0.24.
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity(testing::lineSamples(0, 0, 9000, 0, 4, 1), 2.0), 0.24);
    // Fewer than two samples.
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity({onePxPerMs[0]}, 1.0), 1.0);
}

TEST(BoardRenderColorTest, PairsWithoutElapsedTimeCountAsSlow) {
    const std::vector<InkInputSample> samples = {
        sampleAtTime(0, 0, atMillis(0)), sampleAtTime(100, 0, atMillis(0)),  // same time: counts 1
        sampleAtTime(110, 0, atMillis(10)),                                  // 1 px per ms: 0.5
        sampleAtTime(120, 0, atMillis(5)),  // time runs backwards: counts 1
    };
    EXPECT_DOUBLE_EQ(ribbonVelocityOpacity(samples, 1.0), (1.0 + 0.5 + 1.0) / 3.0);
}

}  // namespace
}  // namespace corvane
