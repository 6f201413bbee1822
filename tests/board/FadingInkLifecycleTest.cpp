/*
 * Checks how a stroke drawn with the fading pen loses opacity and when it counts as expired. Both
 * answers come from the stroke, a lifetime and an explicit current time, so no test waits or reads
 * a clock. The fade start is derived from the samples first, and opacity and expiry then follow
 * from the age since that start.
 */
#include "board/FadingInkLifecycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "board/TestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::at;
using testing::sampleAt;

constexpr Duration kFadeLifetime = 3000ms;

// Every stroke shares one id, since only its samples, opacity, creation time and tool matter here.
std::shared_ptr<const StrokeItem> fadingStroke(std::vector<InkInputSample> samples,
                                               double opacity = 1.0, Instant createdAt = at(0),
                                               ToolKind tool = ToolKind::fadingPen) {
    return std::make_shared<const StrokeItem>("f", createdAt, tool, nullptr, opacity,
                                              std::move(samples));
}

TEST(FadingInkLifecycleTest, FadeStartsWhenThePenIsLifted) {
    // The samples lie far apart so that the first and the last give clearly different starts. The
    // last one counts, and 1500 of 3000 ms later half of the opacity is left.
    const auto stroke = fadingStroke({sampleAt(0, 0, at(100)), sampleAt(1, 1, at(5'000'000))});
    EXPECT_EQ(FadingInkLifecycle::fadeStartFor(*stroke), at(5'000'000));
    EXPECT_DOUBLE_EQ(FadingInkLifecycle::opacityFor(*stroke, kFadeLifetime, at(5'000'000) + 1500ms),
                     0.5);
}

TEST(FadingInkLifecycleTest, StrokeWithoutSamplesFadesFromItsCreationTime) {
    const auto stroke = fadingStroke({}, 0.8, at(2'000'000));
    EXPECT_EQ(FadingInkLifecycle::fadeStartFor(*stroke), at(2'000'000));
    // The stroke's own opacity is the starting point of the fade: 0.8 * (1 - 750 / 3000) = 0.6.
    EXPECT_DOUBLE_EQ(FadingInkLifecycle::opacityFor(*stroke, kFadeLifetime, at(2'000'000) + 750ms),
                     0.6);
}

TEST(FadingInkLifecycleTest, OpacityAndExpiryAtTheLifetimeBoundaries) {
    const Instant lifted = at(10'000'000);
    const auto stroke = fadingStroke({sampleAt(0, 0, lifted)}, 0.5);
    struct Case {
        const char* name;
        Instant now;
        Duration lifetime;
        double opacity;
        bool expired;
    };
    // Opacity reaches zero at the lifetime, but expiry needs an age strictly above it, so at that
    // exact instant the stroke is invisible and not yet expired. A time before the lift counts as
    // no age at all. With a zero lifetime the opacity is 0 even at age zero, where a plain
    // division would be 0 / 0.
    const Case cases[] = {
        {"when lifted", lifted, kFadeLifetime, 0.5, false},
        {"at the lifetime", lifted + kFadeLifetime, kFadeLifetime, 0.0, false},
        {"one microsecond later", lifted + kFadeLifetime + 1us, kFadeLifetime, 0.0, true},
        {"before the lift", lifted - 1s, kFadeLifetime, 0.5, false},
        {"zero lifetime, lift in the past", lifted + 1us, Duration{0}, 0.0, true},
        {"zero lifetime, lift now", lifted, Duration{0}, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(FadingInkLifecycle::opacityFor(*stroke, c.lifetime, c.now), c.opacity);
        EXPECT_EQ(FadingInkLifecycle::isExpired(*stroke, c.lifetime, c.now), c.expired);
    }
}

TEST(FadingInkLifecycleTest, OtherStrokesKeepTheirOpacityAndNeverExpire) {
    const auto pen = fadingStroke({sampleAt(0, 0, at(0))}, 0.7, at(0), ToolKind::pen);
    for (const Instant now : {at(0), at(0) + 1h}) {
        // Compared exactly, because a stroke from another tool must return its stored opacity
        // without any fade arithmetic.
        EXPECT_EQ(FadingInkLifecycle::opacityFor(*pen, kFadeLifetime, now), 0.7);
        EXPECT_FALSE(FadingInkLifecycle::isExpired(*pen, kFadeLifetime, now));
        EXPECT_FALSE(FadingInkLifecycle::isExpired(*pen, Duration{0}, now));
    }
}

TEST(FadingInkLifecycleTest, ExtremeTimesGiveAnAgeInsteadOfOverflowing) {
    const auto ancient =
        fadingStroke({sampleAt(0, 0, at(std::numeric_limits<std::int64_t>::min()))});
    // The distance between the two times is 2^64 - 1 ticks, too large for a signed 64-bit integer.
    // If it wrapped to -1, the stroke would look as if it had not been lifted yet and would stay
    // at full opacity.
    const Instant late = at(std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(FadingInkLifecycle::isExpired(*ancient, kFadeLifetime, late));
    EXPECT_EQ(FadingInkLifecycle::opacityFor(*ancient, kFadeLifetime, late), 0.0);
}

}  // namespace
}  // namespace corvane
