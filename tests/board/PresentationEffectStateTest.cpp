/*
 * Checks the click rings, their bounded list and the settings that decide which pointer effects
 * are shown. A ring derives its radius, opacity and expiry from its click time and a given current
 * time. The effect state is immutable: registering or pruning clicks returns either a changed copy
 * or the same pointer if there was nothing to do. The settings combine their own switches with the
 * interaction mode.
 */
#include "board/PresentationEffectState.h"

#include <gtest/gtest.h>

#include <chrono>

#include "board/TestItems.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::at;

const Instant kClick = at(1'000'000'000);

TEST(PresentationClickHighlightTest, RingGrowsAndFadesOverSixHundredFiftyMilliseconds) {
    const PresentationClickHighlight highlight({3, 4}, kClick);
    struct Case {
        const char* name;
        Instant now;
        double radius;
        double opacity;
        bool expired;
    };
    // Progress is age / 650 ms, and the radius is 12 + 26 * progress while the opacity is 1 -
    // progress: 325 ms gives 25 and 0.5. Past the end both values stay at their limits. The ring
    // is expired as soon as its age reaches 650 ms, not only after it.
    const Case cases[] = {
        {"at the click", kClick, 12.0, 1.0, false},
        {"half way", kClick + 325ms, 25.0, 0.5, false},
        {"just before the end", kClick + 649'999us, 12.0 + 26.0 * (649'999.0 / 650'000.0),
         1.0 - 649'999.0 / 650'000.0, false},
        {"at the end", kClick + 650ms, 38.0, 0.0, true},
        {"long after", kClick + 1h, 38.0, 0.0, true},
        {"before the click", kClick - 1s, 12.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(highlight.radiusAt(c.now), c.radius);
        EXPECT_DOUBLE_EQ(highlight.opacityAt(c.now), c.opacity);
        EXPECT_EQ(highlight.isExpiredAt(c.now), c.expired);
    }
    // A current time before the click gives age zero rather than a negative age, which keeps the
    // radius from falling below 12.
    EXPECT_EQ(highlight.ageAt(kClick - 1s), Duration::zero());
    EXPECT_EQ(highlight.duration(), 650ms);
}

TEST(PresentationEffectStateTest, NinthClickDropsTheOldest) {
    PresentationEffectStatePtr state = PresentationEffectState::initial();
    for (int i = 0; i < 9; ++i) {
        // The clicks span only 80 ms, so none has expired by the ninth. The click at x = 0 is
        // dropped by the limit of eight alone, leaving 1 to 8.
        state = state->registerClick({static_cast<double>(i), 0}, kClick + i * 10ms);
    }
    ASSERT_EQ(state->clickHighlights().size(), 8U);
    EXPECT_EQ(state->clickHighlights().front().point().x(), 1.0);
    EXPECT_EQ(state->clickHighlights().back().point().x(), 8.0);
}

TEST(PresentationEffectStateTest, ClicksAreIgnoredWhenHighlightsAreOff) {
    const PresentationEffectStatePtr off = PresentationEffectState::initial()->copyWith(
        {.settings = PresentationEffectSettings().copyWith({.clickHighlightEnabled = false})});
    // The same pointer comes back, so an ignored click does not look like a state change.
    EXPECT_EQ(off->registerClick({1, 1}, kClick), off);
}

TEST(PresentationEffectStateTest, PruneReturnsTheSameStateUnlessAHighlightExpired) {
    const PresentationEffectStatePtr state = PresentationEffectState::initial()
                                                 ->registerClick({0, 0}, kClick)
                                                 ->registerClick({1, 1}, kClick + 100ms);
    EXPECT_EQ(state->pruneExpired(kClick + 649ms), state);
    // The first ring is 749 ms old and expired, the second 649 ms and still running. One running
    // ring is enough to count as active.
    EXPECT_TRUE(state->hasActiveClickHighlights(kClick + 749ms));

    const PresentationEffectStatePtr pruned = state->pruneExpired(kClick + 650ms);
    ASSERT_NE(pruned, state);
    ASSERT_EQ(pruned->clickHighlights().size(), 1U);
    EXPECT_EQ(pruned->clickHighlights()[0].point().x(), 1.0);
    // The second ring is still stored but now exactly 650 ms old, so the answer must come from the
    // ages and not from whether the list is empty.
    EXPECT_FALSE(pruned->hasActiveClickHighlights(kClick + 750ms));
}

TEST(PresentationEffectStateTest, CopyWithKeepsAtMostEightHighlights) {
    std::vector<PresentationClickHighlight> many;
    for (int i = 0; i < 10; ++i) {
        // The point type is spelled out because emplace_back cannot deduce a type from a braced
        // list.
        many.emplace_back(BoardPoint{static_cast<double>(i), 0}, kClick);
    }
    const auto state = PresentationEffectState::initial()->copyWith({.clickHighlights = many});
    ASSERT_EQ(state->clickHighlights().size(), 8U);
    // All ten share one click time, so position decides which go: the first 10 - 8 = 2 are cut and
    // the front is x = 2.
    EXPECT_EQ(state->clickHighlights().front().point().x(), 2.0);
}

TEST(PresentationEffectSettingsTest, HaloAndSpotlightHideWhileAnnotating) {
    const PresentationEffectSettings defaults;
    EXPECT_TRUE(defaults.cursorHaloEnabled());
    EXPECT_FALSE(defaults.spotlightEnabled());
    EXPECT_TRUE(defaults.clickHighlightEnabled());

    // The spotlight is off by default, so it has to be switched on before its dependence on the
    // mode can be seen at all.
    const PresentationEffectSettings all = defaults.copyWith({.spotlightEnabled = true});
    for (const InteractionMode mode : {InteractionMode::idle, InteractionMode::pointer}) {
        EXPECT_TRUE(all.showCursorHalo(mode));
        EXPECT_TRUE(all.showSpotlight(mode));
        EXPECT_FALSE(defaults.showSpotlight(mode));
    }
    EXPECT_FALSE(all.showCursorHalo(InteractionMode::temporaryAnnotating));
    EXPECT_FALSE(all.showSpotlight(InteractionMode::temporaryAnnotating));
    // Click highlights take no mode, so unlike the halo and the spotlight they stay allowed while
    // annotating.
    EXPECT_TRUE(all.allowClickHighlight());
}

}  // namespace
}  // namespace corvane
