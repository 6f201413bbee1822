/*
 * Checks which parts of a board a painter draws, when a new painter counts as different from an
 * old one, and how fading ink and laser marks run out. Painters are built from an `Inputs` value
 * with named fields, so a case states what it varies and leaves the rest at the defaults. Pixel
 * checks go through `fullRepaint`, which starts from a transparent image, so a pixel of 0 means
 * nothing was painted there. Time comes in through `now` and is not read from a clock, which makes
 * the age of a mark exact in these tests.
 */
#include "rendering/surface/BoardSurfacePainter.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rendering/surface/BoardSurfaceTestSupport.h"

namespace corvane {
namespace {

using namespace surface_testing;
using std::chrono::milliseconds;

// One minute after the helpers' time zero. The strokes built here start at zero, so a pen stroke
// that still shows at this time is also proof that ordinary ink does not fade.
const Instant kNow = atMillis(60'000);

// Builds a new trail object on each call. The repaint test compares trails by address, so it calls
// this once and keeps the result.
std::shared_ptr<const LaserTrail> trailWithPoint() {
    return LaserTrail::empty()->addPoint({40.0, 40.0}, kNow, "laser-1");
}

// `draft` and `laserPoint` say whether that input is given at all; when false the painter gets a
// null pointer instead.
struct ContentCase {
    std::string name;
    BoardVisibility visibility;
    bool suppressed;
    bool draft;
    bool laserPoint;
    BoardSurfaceContent expected;
};

TEST(BoardSurfacePainterTest, SuppressionMatrix) {
    using C = BoardSurfaceContent;
    // The rows follow an order of precedence. A hidden board shows nothing, whatever else is set.
    // On a visible board suppression takes away the stored items, and the background goes too
    // unless a draft or a laser point is live. Without suppression everything is painted, live
    // input or not.
    const std::vector<ContentCase> cases = {
        {"visible", BoardVisibility::visible, false, false, false, C::everything},
        {"visible with draft and laser", BoardVisibility::visible, false, true, true,
         C::everything},
        {"hidden", BoardVisibility::hidden, false, true, true, C::nothing},
        {"hidden and suppressed", BoardVisibility::hidden, true, true, true, C::nothing},
        {"suppressed, nothing live", BoardVisibility::visible, true, false, false, C::nothing},
        {"suppressed with draft", BoardVisibility::visible, true, true, false,
         C::withoutStoredItems},
        {"suppressed with laser", BoardVisibility::visible, true, false, true,
         C::withoutStoredItems},
    };
    const auto stored =
        strokeOf(lineOfSamples(10, 10, 90, 90, 5), styleOf(BrushKind::pressurePen, 4));
    const auto draft =
        strokeOf(lineOfSamples(10, 90, 90, 10, 5), styleOf(BrushKind::pressurePen, 4));
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the visibility is replaced, so the stored stroke and the whiteboard are there in
        // each case, and their absence from the result is the painter's doing.
        const auto session = sessionWith({stored}, BoardBackgroundMode::whiteboard)
                                 ->copyWith({.visibility = c.visibility});
        const BoardSurfacePainter painter({.session = session,
                                           .currentItem = c.draft ? draft : nullptr,
                                           .now = kNow,
                                           .laserTrail = c.laserPoint ? trailWithPoint() : nullptr,
                                           .nativeInkPaintingSuppressed = c.suppressed});
        EXPECT_EQ(painter.content(), c.expected);
        // `paintedSession()` has to agree with `content()`: null for nothing, a session with the
        // same background but no items when stored items are left out, and the very same object
        // for everything. The last check compares pointers, so an equal copy would fail it.
        switch (c.expected) {
            case C::nothing:
                EXPECT_EQ(painter.paintedSession(), nullptr);
                break;
            case C::withoutStoredItems:
                // ASSERT leaves the test at once, which keeps the lines below from going through a
                // null session.
                ASSERT_NE(painter.paintedSession(), nullptr);
                EXPECT_TRUE(painter.paintedSession()->items().empty());
                EXPECT_EQ(painter.paintedSession()->backgroundMode(),
                          BoardBackgroundMode::whiteboard);
                break;
            case C::everything:
                EXPECT_EQ(painter.paintedSession(), session);
                break;
        }
    }
}

TEST(BoardSurfacePainterTest, PaintsWhatTheContentSays) {
    // The stored stroke runs down x = 10 and the draft down x = 60, both from y = 10 to 90. Row 50
    // therefore crosses each of them at mid-length, and x = 35 lies in the gap, where only the
    // background can show.
    const auto stored =
        strokeOf(lineOfSamples(10, 10, 10, 90, 5), styleOf(BrushKind::pressurePen, 6, 0xFF000000));
    const auto draft =
        strokeOf(lineOfSamples(60, 10, 60, 90, 5), styleOf(BrushKind::pressurePen, 6, 0xFF000000));
    const auto white = sessionWith({stored}, BoardBackgroundMode::whiteboard);
    const QRgb whitePixel = 0xFFFFFFFFu;

    const QImage hidden = fullRepaint(
        BoardSurfacePainter(
            {.session = white->copyWith({.visibility = BoardVisibility::hidden}), .now = kNow}),
        100, 100);
    EXPECT_EQ(hidden.pixel(50, 50), 0u);  // not even the whiteboard

    const QImage emptyWhite =
        fullRepaint(BoardSurfacePainter(
                        {.session = sessionWith({}, BoardBackgroundMode::whiteboard), .now = kNow}),
                    100, 100);
    // Opposite corners of a 100 by 100 image: the background has to reach the last pixel, 99, as
    // well as the first.
    EXPECT_EQ(emptyWhite.pixel(0, 0), whitePixel);
    EXPECT_EQ(emptyWhite.pixel(99, 99), whitePixel);

    const QImage emptyTransparent =
        fullRepaint(BoardSurfacePainter({.session = sessionWith({}), .now = kNow}), 100, 100);
    EXPECT_EQ(emptyTransparent, blankImage(100, 100));

    // The session is a visible whiteboard with a stroke, yet with nothing live the image stays
    // blank. Adding a draft in the next step brings the white background back.
    const QImage suppressedIdle = fullRepaint(
        BoardSurfacePainter({.session = white, .now = kNow, .nativeInkPaintingSuppressed = true}),
        100, 100);
    EXPECT_EQ(suppressedIdle, blankImage(100, 100));

    const QImage suppressedDrawing =
        fullRepaint(BoardSurfacePainter({.session = white,
                                         .currentItem = draft,
                                         .now = kNow,
                                         .nativeInkPaintingSuppressed = true}),
                    100, 100);
    EXPECT_EQ(suppressedDrawing.pixel(10, 50), whitePixel);  // the stored stroke is left out
    EXPECT_EQ(suppressedDrawing.pixel(60, 50), 0xFF000000u);
    EXPECT_EQ(suppressedDrawing.pixel(35, 50), whitePixel);

    const QImage everything = fullRepaint(
        BoardSurfacePainter({.session = white, .currentItem = draft, .now = kNow}), 100, 100);
    EXPECT_EQ(everything.pixel(10, 50), 0xFF000000u);
    EXPECT_EQ(everything.pixel(60, 50), 0xFF000000u);
}

// `expected` is the answer of a painter made from `next` when it is asked about one made from the
// base inputs.
struct RepaintCase {
    std::string name;
    BoardSurfacePainter::Inputs next;
    bool expected;
};

TEST(BoardSurfacePainterTest, ShouldRepaintComparesObjectsByIdentityAndValuesByValue) {
    const auto item = strokeOf(lineOfSamples(0, 0, 10, 10, 3), styleOf(BrushKind::pressurePen, 2));
    const auto session = sessionWith({item});
    const auto draft = strokeOf(lineOfSamples(0, 10, 10, 0, 3), styleOf(BrushKind::pressurePen, 2));
    const auto trail = trailWithPoint();
    const BoardSurfacePainter::Inputs base{
        .session = session, .currentItem = draft, .now = kNow, .laserTrail = trail};
    // Copying `base` copies its pointers, so each variant still refers to the same session, draft
    // and trail. The one field changed by the callback is then the only possible cause of a
    // repaint.
    const auto with = [&](auto change) {
        BoardSurfacePainter::Inputs inputs = base;
        change(inputs);
        return inputs;
    };
    // Session, draft and trail are compared by address, so an equal but new object asks for a
    // repaint. The trail row prunes at the instant its point was added: the age is 0 against a
    // limit of 3 s, so the point stays and only the object is new. A new renderer alone asks for
    // none.
    const std::vector<RepaintCase> cases = {
        {"same objects, equal values", base, false},
        {"new but equal session", with([&](auto& i) { i.session = session->copyWith({}); }), true},
        {"new but equal draft", with([&](auto& i) {
             // The style object is reused and the samples are built from the same numbers, which
             // leaves the item's address as the only difference.
             i.currentItem = strokeOf(lineOfSamples(0, 10, 10, 0, 3), draft->style());
         }),
         true},
        {"draft gone", with([](auto& i) { i.currentItem = nullptr; }), true},
        {"one microsecond later", with([](auto& i) { i.now = kNow + Duration(1); }), true},
        {"new but equal trail",
         with([&](auto& i) { i.laserTrail = trail->pruneExpired(std::chrono::seconds(3), kNow); }),
         true},
        {"laser lifetime", with([](auto& i) { i.laserTrailLifetime = milliseconds(2999); }), true},
        {"fading lifetime", with([](auto& i) { i.fadingInkLifetime = milliseconds(3001); }), true},
        {"a new renderer", with([](auto& i) { i.renderer = CustomPainterBoardRenderer{}; }), false},
        {"suppression", with([](auto& i) { i.nativeInkPaintingSuppressed = true; }), true},
    };
    // The new painter is asked about the old one, so `old` has to stay unchanged through the whole
    // loop.
    const BoardSurfacePainter old(base);
    for (const RepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoardSurfacePainter(c.next).shouldRepaint(old), c.expected);
    }
    // Painters built without a trail show the same (empty) trail.
    const BoardSurfacePainter noTrail({.session = session, .now = kNow});
    // Trails are compared by address, so this holds only if both painters fall back to one shared
    // empty trail. A fresh empty trail for each painter would ask for a repaint every time.
    EXPECT_FALSE(BoardSurfacePainter({.session = session, .now = kNow}).shouldRepaint(noTrail));
    EXPECT_TRUE(noTrail.laserTrail()->points().empty());
}

TEST(BoardSurfacePainterTest, LifetimesDefaultToThreeSeconds) {
    const BoardSurfacePainter::Inputs defaults;
    EXPECT_EQ(defaults.laserTrailLifetime, std::chrono::seconds(3));
    EXPECT_EQ(defaults.fadingInkLifetime, std::chrono::seconds(3));

    // The fading stroke's last sample is at 80 ms.
    const auto fading =
        strokeOf(lineOfSamples(10, 50, 90, 50, 9), styleOf(BrushKind::pressurePen, 8, 0xFF000000),
                 ToolKind::fadingPen);
    const auto session = sessionWith({fading}, BoardBackgroundMode::whiteboard);
    // (50, 50) is the middle of the stroke, which runs from x = 10 to 90 at y = 50. White there
    // means that the ink is gone and only the background is left.
    const auto paintAt = [&](Instant now) {
        return fullRepaint(BoardSurfacePainter({.session = session, .now = now}), 100, 100)
            .pixel(50, 50);
    };
    // The end belongs to the faded side: at an age of exactly 3,000 ms nothing is left, not just
    // after it.
    EXPECT_EQ(paintAt(atMillis(80) + milliseconds(3000)), 0xFFFFFFFFu);  // faded to nothing
    EXPECT_NE(paintAt(atMillis(80) + milliseconds(1500)), 0xFFFFFFFFu);  // half faded
    // One microsecond past the end must look like the end itself, so the fade may not start over
    // or turn negative.
    EXPECT_EQ(paintAt(atMillis(80) + milliseconds(3000) + Duration(1)), 0xFFFFFFFFu);

    // The laser head at its point fades out over three seconds too.
    const auto laserAt = [&](Instant now) {
        return fullRepaint(
                   BoardSurfacePainter(
                       {.session = sessionWith({}), .now = now, .laserTrail = trailWithPoint()}),
                   100, 100)
            .pixel(40, 40);
    };
    // The board is empty and transparent, so a non-zero pixel can come only from the laser. It
    // still leaves a trace with 100 ms to go, and at 3,000 ms the pixel is fully clear again.
    EXPECT_NE(laserAt(kNow + milliseconds(2900)), 0u);
    EXPECT_EQ(laserAt(kNow + milliseconds(3000)), 0u);
}

}  // namespace
}  // namespace corvane
