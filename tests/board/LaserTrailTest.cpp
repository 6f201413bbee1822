/*
 * Checks a laser trail made of timestamped points that fade out and are later pruned. Adding and
 * pruning return new trails and leave the old one as it was, and the current time is passed in, so
 * ages are exact. Opacity and pruning are separate questions, and the tests fix how the two meet
 * at the end of the lifetime.
 */
#include "board/LaserTrail.h"

#include <gtest/gtest.h>

#include <chrono>

#include "board/TestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::at;

constexpr Duration kTrailLifetime = 3000ms;
const Instant kAdded = at(1'700'000'000'000'000);

TEST(LaserTrailPointTest, OpacityFallsLinearlyOverTheLifetime) {
    const LaserTrailPoint point({1, 2}, kAdded, "drag");
    struct Case {
        const char* name;
        Instant now;
        Duration lifetime;
        double opacity;
    };
    // Between the ends, opacity is 1 - age / lifetime, so 1500 of 3000 ms gives 0.5. Times before
    // the point was added count as age zero. Zero and negative lifetimes give 0 without dividing,
    // while a lifetime of one microsecond still shows the point fully at age zero.
    const Case cases[] = {
        {"when added", kAdded, kTrailLifetime, 1.0},
        {"half way", kAdded + 1500ms, kTrailLifetime, 0.5},
        {"at the lifetime", kAdded + kTrailLifetime, kTrailLifetime, 0.0},
        {"long after", kAdded + 1h, kTrailLifetime, 0.0},
        {"before it was added", kAdded - 1s, kTrailLifetime, 1.0},
        {"zero lifetime", kAdded, Duration{0}, 0.0},
        {"negative lifetime", kAdded, Duration{-5}, 0.0},
        {"one microsecond lifetime", kAdded, Duration{1}, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(point.opacityAt(c.lifetime, c.now), c.opacity) << c.name;
    }
}

TEST(LaserTrailTest, PruneKeepsAPointExactlyAsOldAsTheLifetimeAndDropsItOneMicrosecondLater) {
    const auto trail = LaserTrail::empty()
                           ->addPoint({0, 0}, kAdded, "a")
                           ->addPoint({1, 1}, kAdded + 1s, "a")
                           ->addPoint({2, 2}, kAdded + 2s, "b");

    const auto atLifetime = trail->pruneExpired(kTrailLifetime, kAdded + kTrailLifetime);
    ASSERT_EQ(atLifetime->points().size(), 3U);
    // The kept point is already invisible here: pruning drops only points strictly older than the
    // lifetime.
    EXPECT_EQ(atLifetime->points()[0].opacityAt(kTrailLifetime, kAdded + kTrailLifetime), 0.0);

    const auto after = trail->pruneExpired(kTrailLifetime, kAdded + kTrailLifetime + 1us);
    // The ages are now just over 3 s, 2 s and 1 s, so one point goes. The other point of stroke
    // "a" stays, because points expire one by one and not per stroke.
    ASSERT_EQ(after->points().size(), 2U);
    EXPECT_EQ(after->points()[0].point().x(), 1.0);
    EXPECT_EQ(after->points()[1].strokeId(), "b");
}

TEST(LaserTrailTest, EveryChangeIsANewTrailEvenWhenNothingIsPruned) {
    const auto empty = LaserTrail::empty();
    const auto one = empty->addPoint({5, 6}, kAdded, "drag");
    EXPECT_TRUE(empty->points().empty());
    ASSERT_EQ(one->points().size(), 1U);
    EXPECT_EQ(one->points()[0].timestamp(), kAdded);

    const auto pruned = one->pruneExpired(kTrailLifetime, kAdded);
    // Pruning makes a new trail even if all points stay, so callers must compare the points, not
    // the pointers, to see whether something was dropped.
    EXPECT_NE(pruned, one);
    EXPECT_EQ(pruned->points().size(), 1U);
}

TEST(LaserTrailTest, ZeroLifetimeExpiresEveryPointInThePast) {
    const auto trail =
        LaserTrail::empty()->addPoint({0, 0}, kAdded, "a")->addPoint({0, 0}, kAdded + 1s, "a");
    // The second point has age zero, which is not above a zero lifetime, so it survives while the
    // one a second older is dropped.
    EXPECT_EQ(trail->pruneExpired(Duration{0}, kAdded + 1s)->points().size(), 1U);
}

}  // namespace
}  // namespace corvane
