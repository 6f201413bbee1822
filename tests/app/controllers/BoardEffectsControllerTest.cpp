/*
 * Checks the effects that fade with time: click highlights, fading ink and the laser trail. Time
 * is passed in with each call, so the tests pick exact instants on either side of a limit and need
 * no waiting. A tick drops what has expired, removes old fading ink from the session, and returns
 * whether another tick is needed.
 */
#include "app/controllers/BoardEffectsController.h"

#include <gtest/gtest.h>

#include <chrono>

#include "board/TestItems.h"

namespace corvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::at;
using testing::makeStroke;
using testing::sampleAt;

// An arbitrary start, far enough from zero that the tests can also go back from it, by up to 60
// seconds.
constexpr Instant kT = Instant{seconds(1000)};

BoardEffectsTick tickAt(Instant now, BoardItemPtr currentItem = nullptr) {
    return {.currentItem = std::move(currentItem),
            .fadingInkLifetime = seconds(3),
            .laserTrailLifetime = seconds(3),
            .now = now};
}

TEST(BoardEffectsControllerTest, ClicksNeedHighlightsSwitchedOn) {
    BoardEffectsController effects;
    // The two settings in this test differ only in the third flag, so that is the one that lets
    // clicks through.
    effects.setSettings(PresentationEffectSettings(true, false, false));
    const PresentationEffectStatePtr before = effects.effectState();

    EXPECT_FALSE(effects.registerClick({1, 1}, kT));
    // A refused click must leave the state as it was, not replace it.
    EXPECT_EQ(effects.effectState(), before);

    effects.setSettings(PresentationEffectSettings(true, false, true));
    EXPECT_TRUE(effects.registerClick({1, 1}, kT));
    EXPECT_EQ(effects.effectState()->clickHighlights().size(), 1U);
}

TEST(BoardEffectsControllerTest, NinthClickDropsTheOldestHighlight) {
    BoardEffectsController effects;
    for (int i = 0; i < 9; ++i) {
        // The clicks lie 10 ms apart, 80 ms in all, so the limit of eight removes the first one
        // and not its age. The x values 1 to 8 are left.
        EXPECT_TRUE(effects.registerClick({double(i), 0}, kT + milliseconds(10 * i)));
    }
    const auto& highlights = effects.effectState()->clickHighlights();
    ASSERT_EQ(highlights.size(), 8U);
    EXPECT_EQ(highlights.front().point().x(), 1.0);
    EXPECT_EQ(highlights.back().point().x(), 8.0);
}

TEST(BoardEffectsControllerTest, FadingInkExpiresFromItsLastSampleWithoutAnUndoEntry) {
    BoardSessionController session(BoardSession::newBoard());
    // The samples are at kT - 1 s and kT, and the stroke's own time is kT - 2 s. With a lifetime
    // of 3 s, only counting from the last sample keeps it until kT + 3 s.
    session.commit(makeStroke({sampleAt(0, 0, kT - seconds(1)), sampleAt(5, 5, kT)}, 4.0,
                              ToolKind::fadingPen, "stroke-1", kT - seconds(2)));
    session.commit(makeStroke({sampleAt(0, 0, kT)}, 4.0, ToolKind::pen, "stroke-2"));
    const std::size_t undoDepth = session.session()->undoSnapshots().size();
    BoardEffectsController effects;

    // An age of exactly 3 s still counts as alive; one millisecond more removes the stroke.
    EXPECT_TRUE(effects.tick(tickAt(kT + seconds(3)), session));
    EXPECT_EQ(session.session()->items().size(), 2U);

    // The pen stroke that is left does not fade, so no further tick is asked for.
    EXPECT_FALSE(effects.tick(tickAt(kT + seconds(3) + milliseconds(1)), session));
    ASSERT_EQ(session.session()->items().size(), 1U);
    EXPECT_EQ(session.session()->items()[0]->id(), "stroke-2");
    EXPECT_EQ(session.session()->undoSnapshots().size(), undoDepth);
}

TEST(BoardEffectsControllerTest, TickAsksForMoreWhileAnythingAnimates) {
    BoardSessionController session(BoardSession::newBoard());

    BoardEffectsController idle;
    EXPECT_FALSE(idle.tick(tickAt(kT), session));

    BoardEffectsController drawing;
    // The only sample is 60 s old, far beyond the 3 s lifetime, yet a fading stroke still being
    // drawn keeps the ticks going.
    const BoardItemPtr fadingDraft =
        makeStroke({sampleAt(0, 0, kT - seconds(60))}, 4.0, ToolKind::fadingPen);
    EXPECT_TRUE(drawing.tick(tickAt(kT, fadingDraft), session));
    EXPECT_FALSE(drawing.tick(tickAt(kT, makeStroke({sampleAt(0, 0)})), session));

    BoardEffectsController clicked;
    clicked.registerClick({0, 0}, kT);
    EXPECT_TRUE(clicked.tick(tickAt(kT + milliseconds(649)), session));
    // A highlight is gone at exactly 650 ms, unlike fading ink, which survives the instant its
    // lifetime is reached.
    EXPECT_FALSE(clicked.tick(tickAt(kT + milliseconds(650)), session));
    EXPECT_TRUE(clicked.effectState()->clickHighlights().empty());
}

TEST(BoardEffectsControllerTest, LaserTrailIsPrunedAndKeptWhenNothingExpired) {
    BoardSessionController session(BoardSession::newBoard());
    BoardEffectsController effects;
    effects.addLaserPoint({0, 0}, kT, "laser-1");
    effects.addLaserPoint({1, 1}, kT + seconds(2), "laser-1");
    const auto trail = effects.laserTrail();

    // The first point is exactly 3 s old and stays, so the trail must be the same one as before.
    EXPECT_TRUE(effects.tick(tickAt(kT + seconds(3)), session));
    EXPECT_EQ(effects.laserTrail(), trail);

    // The first point is now 4 s old and goes; the second, added 2 s later, is 2 s old and stays.
    EXPECT_TRUE(effects.tick(tickAt(kT + seconds(4)), session));
    ASSERT_EQ(effects.laserTrail()->points().size(), 1U);
    EXPECT_EQ(effects.laserTrail()->points()[0].point().x(), 1.0);

    // The second point is 4 s old by now, and with the trail empty nothing asks for another tick.
    EXPECT_FALSE(effects.tick(tickAt(kT + seconds(6)), session));
    EXPECT_TRUE(effects.laserTrail()->points().empty());
}

}  // namespace
}  // namespace corvane
